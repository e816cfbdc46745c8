// Random positions for property tests: an empty window of side n with the
// given number of stones, black and white alternately, on cells drawn in the
// square lo .. hi of both coordinates.
#pragma once

#include <random>

namespace kestrelon::test {

void placeRandomStones(std::mt19937& rng, int n, int stones, int lo, int hi);

} // namespace kestrelon::test
