#include "think/bench.h"

namespace kestrelon {

int runBench() { return 0; }

}  // namespace kestrelon
