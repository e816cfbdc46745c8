/*
 * Turns the search's progress into text lines. Before a search a hook is set or cleared that
 * writes root events as they come; after an iteration the root moves to show are chosen, and each
 * block joins a move's value, its winning chance and its principal line. Moves stay window indexes
 * until they are printed as board points. The blocks read the worker's window, hash and counters,
 * so these must still describe the root position.
 */
#include "think/detail_report.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "search/pruned_search.h"
#include "search/tt.h"

namespace kestrelon {

namespace {

// A principal line is read no further than this many moves.
constexpr int LINE_CAPACITY_MOVES = 32;

struct BoardPointText {
    char text[16];
};

// Returned by value, so the text lives until the end of the full expression that prints it. With n
// = 15 and a window starting at 2,0, move 32 becomes "4,2".
BoardPointText pointText(int move) {
    const int n = worker().windowSide;
    BoardPointText point;
    std::snprintf(point.text, sizeof point.text, "%d,%d", worker().windowX0 + move % n,
                  worker().windowY0 + move / n);
    return point;
}

void writeRootEvent(RootEvent event, int move) {
    switch (event) {
    case RootEvent::Searching:
        writeLine("MESSAGE REALTIME POS %s\n", pointText(move).text);
        break;
    case RootEvent::Done:
        writeLine("MESSAGE REALTIME DONE %s\n", pointText(move).text);
        break;
    case RootEvent::Lost:
        writeLine("MESSAGE REALTIME DONE %s\n", pointText(move).text);
        writeLine("MESSAGE REALTIME LOSE %s\n", pointText(move).text);
        break;
    case RootEvent::NewBest:
        // A move already announced as best is not repeated; beginDetailReports resets the memory
        // to -1 for the next search.
        if (move == worker().reportedBest) break;
        worker().reportedBest = move;
        writeLine("MESSAGE REALTIME BEST %s\n", pointText(move).text);
        break;
    }
}

struct BlockFigures {
    int rank;
    int count;
    int depth;
    int64_t iterationNodes;
    int64_t elapsedMs;
};

void writeBlock(const BlockFigures& figures, int move, int value) {
    char eval[24];
    evalText(value, eval, sizeof eval);
    int line[LINE_CAPACITY_MOVES];
    const int length = principalLine(move, line, LINE_CAPACITY_MOVES);
    // Six characters hold a space and two two-digit coordinates with their comma, as in " 12,10";
    // the extra one is the terminator.
    char moves[LINE_CAPACITY_MOVES * 6 + 1] = "";
    std::size_t used = 0;
    for (int i = 0; i < length; ++i) {
        const int written = std::snprintf(moves + used, sizeof moves - used, "%s%s", i ? " " : "",
                                          pointText(line[i]).text);
        // snprintf returns the length it wanted, so a result that does not fit ends the line here,
        // before used could pass the buffer's end.
        if (written < 0 || used + std::size_t(written) >= sizeof moves) break;
        used += std::size_t(written);
    }
    const int64_t ms = figures.elapsedMs;
    // Speed divides the whole search's nodes, not the iteration's, by the elapsed time, and is 0
    // while no millisecond has passed.
    const long long speed = ms > 0 ? (long long)(worker().nodeCount * 1000 / ms) : 0;
    writeLine("INFO PV %d\nINFO NUMPV %d\nINFO DEPTH %d\nINFO SELDEPTH %d\nINFO NODES %lld\n"
              "INFO TOTALNODES %lld\nINFO TOTALTIME %lld\nINFO SPEED %lld\nINFO EVAL %s\n"
              "INFO WINRATE %.4f\nINFO BESTLINE %s\nINFO PV DONE\n",
              figures.rank, figures.count, figures.depth, worker().selectiveDepth,
              (long long)figures.iterationNodes, (long long)worker().nodeCount, (long long)ms,
              speed, eval, winRate(value), moves);
}

} // namespace

double winRate(int value) {
    if (value >= PROVEN_SCORE) return 1.0;
    if (value <= -PROVEN_SCORE) return 0.0;
    // A value of 0 gives 0.5 and a value of 22 about 0.73; opposite values give chances that add
    // up to 1.
    return 1.0 / (1.0 + std::exp(-value / WINRATE_SCALE));
}

void evalText(int value, char* text, std::size_t size) {
    // WIN_SCORE itself reads "+M1" and WIN_SCORE - 4 reads "+M5"; losses mirror this, -WIN_SCORE +
    // 4 giving "-M5".
    if (value >= PROVEN_SCORE)
        std::snprintf(text, size, "+M%d", WIN_SCORE - value + 1);
    else if (value <= -PROVEN_SCORE)
        std::snprintf(text, size, "-M%d", WIN_SCORE + value + 1);
    else
        std::snprintf(text, size, "%d", value);
}

int principalLine(int rootMove, int* line, int capacity) {
    // The selective search keeps its line itself, which the table may have
    // lost on the way; it is the line when it starts with the move asked for.
    const PrincipalLine& kept = prunedPrincipalLine();
    if (engine.searchMode == SEARCH_PRUNED && kept.length > 0 && kept.moves[0] == rootMove) {
        const int length = std::min(kept.length, capacity);
        for (int i = 0; i < length; ++i) line[i] = kept.moves[i];
        return length;
    }
    const int n = worker().windowSide;
    // The line's moves are never put on the window board, so this array is what catches a stored
    // move that repeats a point and would otherwise let the walk go round.
    bool taken[MAX_CELLS] = {};
    uint64_t hash = worker().positionHash;
    int stones = worker().windowStones;
    int length = 0;
    int move = rootMove;
    while (length < capacity) {
        line[length++] = move;
        taken[move] = true;
        // The parity of the stones before the move picks the colour's key: with 7 stones the root
        // move takes key 1 and the reply key 0. Only the local copy of the hash changes.
        hash ^= stoneKey(move, stones % 2);
        ++stones;
        move = storedMove(hash);
        // The range is tested first, because a negative or too large move must not index taken.
        if (move < 0 || move >= n * n || taken[move]) break;
        const WindowPoint point = windowPointOf(move, n);
        if (worker().windowBoard[point.x][point.y] != EMPTY) break;
    }
    return length;
}

void beginDetailReports() {
    worker().reportedBest = -1;
    worker().rootEventSink = engine.showDetail ? writeRootEvent : nullptr;
}

void reportIterationStart() {
    if (engine.showDetail) writeLine("MESSAGE REALTIME REFRESH\n");
}

void reportIteration(const SearchResult& result, int64_t iterationNodes) {
    if (engine.nbestCount == 0 && !engine.showDetail) return;
    const int64_t ms = nowMs() - engine.reportStart;
    if (engine.nbestCount == 0) {
        if (result.move < 0) return;
        // The iteration counts from 0, so the depth shown is one more; this must run before the
        // driver advances it.
        writeBlock({0, 1, worker().iteration + 1, iterationNodes, ms}, result.move, result.value);
        return;
    }
    // Unfilled entries hold move -1, so the count stops at the first of them and NUMPV covers only
    // real moves.
    const int k = rootListLength();
    int count = 0;
    while (count < k && worker().rootBestList[count].move >= 0) ++count;
    for (int i = 0; i < count; ++i) {
        // Each entry shows the depth of its own iteration, while the node count and time are
        // shared by all the blocks.
        const RootBestEntry& entry = worker().rootBestList[i];
        writeBlock({i, count, entry.iteration + 1, iterationNodes, ms}, entry.move, entry.value);
    }
}

} // namespace kestrelon
