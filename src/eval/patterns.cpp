#include "eval/patterns.h"

namespace kestrelon {

namespace {

constexpr int PATTERN_TABLE_BYTES = 2 * PATTERN_SUBTABLE_SIZE;
constexpr int MAX_SCAN = 5; // cells looked at on each side of the point

constexpr int situationBase(int u, int w) {
    return patternSituationBase(u, w);
}

// One situation laid out left to right: cell i is offset i - u from the point,
// so the point is cell u and is always marked.
struct Situation {
    int u;
    int w;
    bool marked[2 * MAX_SCAN + 1];

    constexpr int span() const { return u + w + 1; }
};

// The marks P of an index read the cells k - u .. k - 1, k + 1 .. k + w from the
// most significant bit down, skipping the point.
constexpr Situation decodeSituation(int u, int w, int marks) {
    Situation s{u, w, {}};
    int bit = u + w - 1;
    for (int i = 0; i < s.span(); ++i) {
        if (i == u) {
            s.marked[i] = true;
            continue;
        }
        s.marked[i] = (marks >> bit) & 1;
        --bit;
    }
    return s;
}

constexpr int marksOf(const Situation& s) {
    int marks = 0;
    for (int i = 0; i < s.span(); ++i)
        if (i != s.u) marks = marks * 2 + (s.marked[i] ? 1 : 0);
    return marks;
}

constexpr int runThroughPoint(const Situation& s) {
    int left = s.u;
    while (left > 0 && s.marked[left - 1]) --left;
    int right = s.u;
    while (right + 1 < s.span() && s.marked[right + 1]) ++right;
    return right - left + 1;
}

// Exact table only: can marking at most three more cells give six or more in a
// row through the point? Such a one still has room to grow, so it ranks as an
// open one rather than a blocked one.
constexpr bool overlineWithinThree(const Situation& s) {
    for (int start = s.u - 5; start <= s.u; ++start) {
        if (start < 0 || start + 6 > s.span()) continue;
        int empties = 0;
        for (int i = start; i < start + 6; ++i) empties += s.marked[i] ? 0 : 1;
        if (empties <= 3) return true;
    }
    return false;
}

constexpr uint8_t entryByte(int cls, int subCount) {
    return uint8_t(cls << 4 | subCount);
}
constexpr int entryClass(uint8_t b) {
    return b >> 4;
}

// The class rule: a situation is judged by what its children (one more cell
// marked) are, strongest outcome first. Children have larger mark numbers, so
// the table is filled from the highest marks down and every child is ready.
constexpr uint8_t classifySituation(const Situation& s, bool exact, const uint8_t* subTable) {
    if (s.span() < 5) return entryByte(CLASS_DEAD, 0);
    const int run = runThroughPoint(s);
    if (run == 5 || (run > 5 && !exact)) return entryByte(CLASS_FIVE, 1);
    if (run > 5) return entryByte(CLASS_OVERLINE, 1);

    int childCount[14] = {};
    int fivePoints[2 * MAX_SCAN + 1] = {};
    int fiveCount = 0;
    int openFourPoints[2 * MAX_SCAN + 1] = {};
    int openFourCount = 0;
    for (int i = 0; i < s.span(); ++i) {
        if (s.marked[i]) continue;
        Situation child = s;
        child.marked[i] = true;
        const int cls = entryClass(subTable[situationBase(s.u, s.w) + marksOf(child)]);
        ++childCount[cls];
        if (cls == CLASS_FIVE) fivePoints[fiveCount++] = i;
        if (cls == CLASS_OPEN_FOUR) openFourPoints[openFourCount++] = i;
    }

    if (fiveCount > 0) {
        if (fiveCount == 2 && fivePoints[1] - fivePoints[0] == 5)
            return entryByte(CLASS_OPEN_FOUR, 1);
        return entryByte(CLASS_FOUR, fiveCount);
    }
    if (openFourCount > 0) {
        for (int a = 0; a < openFourCount; ++a)
            for (int b = a + 1; b < openFourCount; ++b)
                if (openFourPoints[b] - openFourPoints[a] == 4)
                    return entryByte(CLASS_THREE_STRAIGHT, 1);
        return entryByte(CLASS_THREE, 1);
    }
    if (childCount[CLASS_FOUR] > 0) return entryByte(CLASS_THREE_BLOCKED, 1);
    if (childCount[CLASS_THREE_STRAIGHT] >= 2) return entryByte(CLASS_TWO_DOUBLE, 1);
    if (childCount[CLASS_THREE_STRAIGHT] == 1) return entryByte(CLASS_TWO_OPEN, 1);
    if (childCount[CLASS_THREE] > 0) return entryByte(CLASS_TWO_WEAK, 1);
    if (childCount[CLASS_THREE_BLOCKED] > 0) return entryByte(CLASS_TWO_BLOCKED, 1);
    if (childCount[CLASS_TWO_WEAK] + childCount[CLASS_TWO_OPEN] + childCount[CLASS_TWO_DOUBLE] > 0)
        return entryByte(CLASS_ONE_OPEN, 1);
    if (childCount[CLASS_TWO_BLOCKED] > 0) {
        if (exact && overlineWithinThree(s)) return entryByte(CLASS_ONE_OPEN, 1);
        return entryByte(CLASS_ONE_BLOCKED, 1);
    }
    return entryByte(CLASS_DEAD, 0);
}

// subTable is indexed by the full table index (63 .. 4031 used).
constexpr void fillSubTable(bool exact, uint8_t* subTable) {
    for (int u = 0; u <= MAX_SCAN; ++u)
        for (int w = 0; w <= MAX_SCAN; ++w)
            for (int marks = (1 << (u + w)) - 1; marks >= 0; --marks)
                subTable[situationBase(u, w) + marks] =
                    classifySituation(decodeSituation(u, w, marks), exact, subTable);
}

constexpr std::array<uint8_t, PATTERN_TABLE_BYTES> generatePatternTable() {
    std::array<uint8_t, PATTERN_TABLE_BYTES> table{};
    for (int t = 0; t < 2; ++t) {
        uint8_t subTable[PATTERN_INDEX_BASE + PATTERN_SUBTABLE_SIZE] = {};
        fillSubTable(t == 1, subTable);
        for (int i = 0; i < PATTERN_SUBTABLE_SIZE; ++i)
            table[t * PATTERN_SUBTABLE_SIZE + i] = subTable[PATTERN_INDEX_BASE + i];
    }
    return table;
}

// Sub-table 0 treats five or more as a five, sub-table 1 only exactly five.
constexpr std::array<uint8_t, PATTERN_TABLE_BYTES> patternTable = generatePatternTable();

constexpr std::array<uint8_t, PATTERN_TABLE_BYTES> arrangeByScan() {
    std::array<uint8_t, PATTERN_TABLE_BYTES> byScan{};
    for (int t = 0; t < 2; ++t)
        for (int u = 0; u <= MAX_SCAN; ++u)
            for (int w = 0; w <= MAX_SCAN; ++w)
                for (int left = 0; left < 1 << u; ++left)
                    for (int right = 0; right < 1 << w; ++right) {
                        const int uL = (1 << u) - 1 + left, wR = (1 << w) - 1 + right;
                        byScan[t * PATTERN_SUBTABLE_SIZE + uL * SCAN_EXTENT_CODES + wR] =
                            patternTable[t * PATTERN_SUBTABLE_SIZE + situationBase(u, w) +
                                         (left << w) + right - PATTERN_INDEX_BASE];
                    }
    return byScan;
}

} // namespace

const std::array<uint8_t, PATTERN_TABLE_BYTES> patternBytes = patternTable;
const std::array<uint8_t, PATTERN_TABLE_BYTES> patternBytesByScan = arrangeByScan();

uint8_t patternEntry(int index) {
    return patternTable[index - PATTERN_INDEX_BASE];
}

int lineCodeAt(const PaddedLine& line, int k, GameRule rule) {
    const int* point = line.cell + k + 2;
    const int s = point[0];
    if (s != BLACK && s != WHITE) return 0;

    // The sentinels stop both scans before they can leave the buffer.
    int w = 0;
    int right = 0;
    for (; w < MAX_SCAN; ++w) {
        const int v = point[w + 1];
        if (v != s && v != EMPTY) break;
        right = right * 2 + (v == s);
    }
    int u = 0;
    int left = 0;
    for (; u < MAX_SCAN; ++u) {
        const int v = point[-u - 1];
        if (v != s && v != EMPTY) break;
        left |= (v == s) << u;
    }

    const bool exact = onlyExactFiveWins(rule, s);
    const int index =
        (exact ? PATTERN_SUBTABLE_SIZE : 0) + situationBase(u, w) + (left << w) + right;
    const uint8_t b = patternTable[index - PATTERN_INDEX_BASE];
    return (b >> 4) << 16 | (b & 0xF);
}

const int comboIndex[LINE_CODE_COUNT][LINE_CODE_COUNT] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 8, 9, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {11, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0, 0, 0},
    {16, 17, 18, 19, 20, 21, 0, 0, 0, 0, 0, 0, 0},
    {22, 23, 24, 25, 26, 27, 28, 0, 0, 0, 0, 0, 0},
    {29, 30, 31, 32, 33, 34, 35, 36, 0, 0, 0, 0, 0},
    {37, 38, 39, 40, 41, 42, 43, 44, 45, 0, 0, 0, 0},
    {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 0, 0, 0},
    {56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 0, 0},
    {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 0},
    {79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91},
};

} // namespace kestrelon
