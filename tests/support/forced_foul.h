// Renju positions, black to move, where white's four can be completed only on
// a point forbidden to black: black cannot stop it and may not block there, so
// every legal move loses. The engine once blocked each of them, and lost by the
// foul. A game's record after 70 stones (the overline 4,8 5,7 6,6 _ 8,4 9,3
// under white's 7,2 7,3 7,4 _ 7,6), a smaller position with the same four and
// overline, and a self-play game whose block would be a double three.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace kestrelon::test {

// Play order, black first, as "x,y" separated by blanks.
inline constexpr const char* FORCED_FOUL_RECORD =
    "7,7 8,8 9,6 6,7 9,8 8,9 9,7 9,5 8,5 8,10 8,7 10,7 9,10 9,9 10,9 8,11 8,12 7,6 10,12 "
    "9,12 7,11 11,10 6,9 7,8 8,4 8,3 6,10 5,9 11,11 9,13 5,6 10,4 10,8 11,3 8,6 11,9 10,3 "
    "11,4 12,2 6,4 10,11 10,10 12,8 5,8 12,6 12,7 11,2 9,4 11,6 10,6 12,4 7,2 6,1 7,3 12,3 "
    "12,5 10,1 13,4 9,1 8,1 9,3 6,8 4,8 6,5 6,6 4,6 3,7 7,9 5,7 7,4";

// Black to move: the four and the overline of the game alone, and one white
// stone far away for alternate play.
inline constexpr const char* SMALL_FORCED_FOUL_RECORD = "4,8 7,2 5,7 7,3 6,6 7,4 8,4 7,6 9,3 0,14";

// The point white completes five on, forbidden to black.
inline constexpr int FORCED_FOUL_X = 7;
inline constexpr int FORCED_FOUL_Y = 5;

// A self-play renju game after 26 stones, black to move: white's four
// (3,11 _ 5,11 6,11 7,11) is completed only at 4,11, a double three for
// black; the engine once played it after a one-node search.
inline constexpr const char* DOUBLE_THREE_FOUL_RECORD =
    "7,6 6,8 4,9 6,7 6,6 5,6 7,8 5,7 7,7 7,9 4,6 6,10 5,5 8,8 7,5 7,4 9,7 5,11 4,12 6,11 "
    "6,9 9,11 8,10 7,11 8,11 3,11";
inline constexpr int DOUBLE_THREE_FOUL_X = 4;
inline constexpr int DOUBLE_THREE_FOUL_Y = 11;

struct RecordPoint {
    int x;
    int y;
};

// The points of a record written as above.
inline std::vector<RecordPoint> recordPoints(const std::string& record) {
    std::vector<RecordPoint> points;
    std::istringstream words(record);
    for (std::string word; words >> word;) {
        const std::size_t comma = word.find(',');
        points.push_back({std::stoi(word.substr(0, comma)), std::stoi(word.substr(comma + 1))});
    }
    return points;
}

// The rows of a size x size window holding the record: 'X' black on the even
// positions, 'O' white.
inline std::vector<std::string> recordRows(const std::string& record, int size) {
    std::vector<std::string> rows(size, std::string(size, '.'));
    const std::vector<RecordPoint> points = recordPoints(record);
    for (std::size_t i = 0; i < points.size(); ++i)
        rows[points[i].y][points[i].x] = i % 2 == 0 ? 'X' : 'O';
    return rows;
}

} // namespace kestrelon::test
