// A legal, greedily chosen move without searching.
#pragma once

namespace kestrelon {

int fallbackMove();
int fallbackScore(int x, int y, int s);

} // namespace kestrelon
