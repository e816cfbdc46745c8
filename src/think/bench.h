// The benchmark mode: fixed positions searched to fixed node limits.
#pragma once

namespace kestrelon {

int runBench();

} // namespace kestrelon
