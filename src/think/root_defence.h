// Marks the root moves the principal search may play.
#pragma once

namespace kestrelon {

// s is the side to move; threatened: the opponent has a forced win by fours.
void rootDefenceFilter(int s, bool threatened);

} // namespace kestrelon
