#include "core/engine_state.h"

namespace kestrelon {

// Static storage: the transposition table's pages are only made resident when
// the table is first cleared or written.
EngineState engine;
SearchWorker mainWorker;

} // namespace kestrelon
