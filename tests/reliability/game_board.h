// The tests' own view of a game against the engine: a board that knows which
// points are taken, whose turn it is and when a line of five has been made,
// random legal moves for the opponent, and strict parsing of the engine's
// replies.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace kestrelon::test {

struct Point {
    int x;
    int y;
};

class GameBoard {
  public:
    explicit GameBoard(int size);

    int size() const { return size_; }
    int stones() const { return int(moves_.size()); }
    bool full() const { return stones() == size_ * size_; }
    bool isFree(Point p) const;
    const std::vector<Point>& moves() const { return moves_; }

    // Puts the stone of the side to move on a free point; true when it
    // completes five or more in a row. That ends a game under every rule as
    // far as these tests care: an overline that does not win under exact
    // five or renju only ends the game a little early.
    bool play(Point p);
    void takeBack();

    // A free point, most often within two points of a stone, so that the
    // games build threats like real ones; nothing on a full board.
    std::optional<Point> randomMove(std::mt19937& random) const;

    // The opponent of these tests: it stops a five the side that moved last
    // could make next, and otherwise plays randomMove. Games then last long
    // enough for the engine to build real attacks.
    std::optional<Point> replyMove(std::mt19937& random) const;

  private:
    bool makesFive(Point p, int colour) const;
    int& cell(Point p) { return cells_[p.y * size_ + p.x]; }
    int cell(Point p) const { return cells_[p.y * size_ + p.x]; }
    bool onBoard(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < size_ && p.y < size_; }

    int size_;
    std::vector<int> cells_; // 0 empty, else 1 + the index of the move
    std::vector<Point> moves_;
};

// "x,y" and nothing else.
std::optional<Point> parseMove(const std::string& line);

std::string moveText(Point p);

// The next line that is neither a MESSAGE nor a KVLBESTRESULT line, within
// the timeout.
std::optional<std::string> readAnswer(EngineProcess& engine, milliseconds timeout);

// The last lines the engine wrote, for failure messages of long runs.
std::string transcriptTail(const EngineProcess& engine, std::size_t lines = 30);

} // namespace kestrelon::test
