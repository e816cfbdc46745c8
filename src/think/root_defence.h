// Marks the root moves the principal search may play.
#pragma once

namespace kestrelon {

// side is the one to move; threatened: the opponent has a forced win by fours.
void rootDefenceFilter(int side, bool threatened);

} // namespace kestrelon
