#include "think/think.h"

namespace kestrelon {

void requestMove() {}

}  // namespace kestrelon
