/*
 * Tracks a game on the tests' side and reads the engine's text. A stone's colour is not stored but
 * follows from the parity of its move number, so play and takeBack change cells and move list
 * together. The move choosers only propose a point; the board changes once the caller plays it.
 */
#include "reliability/game_board.h"

#include <chrono>
#include <cstdio>

namespace kestrelon::test {

namespace {

constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

} // namespace

GameBoard::GameBoard(int size) : size_(size), cells_(std::size_t(size * size), 0) {}

bool GameBoard::isFree(Point p) const {
    return onBoard(p) && cell(p) == 0;
}

// Counts p without reading its cell, so it serves a stone just placed and a free point being
// tried.
bool GameBoard::makesFive(Point p, int colour) const {
    auto sameColour = [&](Point q) {
        return onBoard(q) && cell(q) != 0 && (cell(q) - 1) % 2 == colour;
    };
    for (const auto& d : DIRECTIONS) {
        int run = 1;
        for (int sign : {1, -1})
            for (Point q{p.x + sign * d[0], p.y + sign * d[1]}; sameColour(q);
                 q = Point{q.x + sign * d[0], q.y + sign * d[1]})
                ++run;
        if (run >= 5) return true;
    }
    return false;
}

bool GameBoard::play(Point p) {
    // Taken before the push: with 3 stones down the mover is 1, and the new cell holds 4, giving
    // (4 - 1) % 2 = 1 again.
    const int colour = stones() % 2;
    moves_.push_back(p);
    cell(p) = stones();
    return makesFive(p, colour);
}

void GameBoard::takeBack() {
    // Needs at least one stone, and must precede the pop, which forgets the point.
    cell(moves_.back()) = 0;
    moves_.pop_back();
}

std::optional<Point> GameBoard::randomMove(std::mt19937& random) const {
    // On a full board the last loop would never end.
    if (full()) return std::nullopt;
    std::uniform_int_distribution<int> coordinate(0, size_ - 1);
    std::uniform_int_distribution<int> offset(-2, 2);
    if (!moves_.empty() && random() % 5 != 0)
        for (int attempt = 0; attempt < 50; ++attempt) {
            const Point near = moves_[random() % moves_.size()];
            const Point p{near.x + offset(random), near.y + offset(random)};
            if (isFree(p)) return p;
        }
    for (;;) {
        const Point p{coordinate(random), coordinate(random)};
        if (isFree(p)) return p;
    }
}

std::optional<Point> GameBoard::replyMove(std::mt19937& random) const {
    // With 3 stones the last is colour 0, as (3 + 1) % 2 is.
    const int lastMover = (stones() + 1) % 2;
    for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x)
            if (isFree({x, y}) && makesFive({x, y}, lastMover)) return Point{x, y};
    return randomMove(random);
}

std::optional<Point> parseMove(const std::string& line) {
    Point p;
    int consumed = -1;
    if (std::sscanf(line.c_str(), "%d,%d%n", &p.x, &p.y, &consumed) != 2) return std::nullopt;
    // Stops "7,7x", where consumed is 3 but the size 4, and the spaces and plus signs sscanf
    // accepts. Range is left to isFree: "-1,3" passes here.
    if (consumed != int(line.size()) || line.find_first_of(" \t+") != std::string::npos)
        return std::nullopt;
    return p;
}

std::string moveText(Point p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

std::optional<std::string> readAnswer(EngineProcess& engine, milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole wait, so skipped lines do not extend it.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        std::optional<std::string> line =
            engine.readLine(left.count() > 0 ? left : milliseconds(0));
        if (!line) return line;
        if (line->rfind("MESSAGE ", 0) != 0 && line->rfind("KVLBESTRESULT ", 0) != 0) return line;
    }
}

std::string transcriptTail(const EngineProcess& engine, std::size_t lines) {
    const std::string text = engine.transcript();
    // Back from the end over lines + 1 line ends: the last one closes the last line.
    std::size_t start = text.size();
    for (std::size_t i = 0; i <= lines && start != std::string::npos && start > 0; ++i)
        start = text.rfind('\n', start - 1);
    // Text with too few line ends reaches npos and is returned whole.
    return start == std::string::npos ? text : text.substr(start + 1);
}

} // namespace kestrelon::test
