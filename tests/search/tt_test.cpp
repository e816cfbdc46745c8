/*
 * Checks the transposition table and the position keys behind it: key generation, emptying at a
 * new game, cut-offs and window changes on a probe, replacement inside a bucket, and hashing of
 * the board. The tests share one global engine and the calling thread's worker, so they begin by
 * resetting the table. Stores and probes take their position from worker().positionHash, which the
 * small helpers set before each call. Outcomes are checked through a probe or by decoding the
 * bucket's two raw slots, with liveEntry applied where an earlier game's data must count as empty.
 */
#include "search/tt.h"

#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "core/random.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

// An independent transcription of the engine's generator, for the key order.
struct ReferenceGenerator {
    uint32_t state;
    uint64_t draw() {
        state = state * 214013u + 2531011u;
        // Each draw yields 15 bits, so a key needs five of them.
        return (state >> 16) & 0x7FFF;
    }
    uint64_t key() {
        // One draw per declarator fixes the order of the calls; drawing inside the XOR expression
        // would leave it to the compiler. Four draws fill bits 0 to 59, and the shift by 60 keeps
        // only the lowest four bits of the fifth.
        uint64_t d1 = draw(), d2 = draw(), d3 = draw(), d4 = draw(), d5 = draw();
        return d1 ^ (d2 << 15) ^ (d3 << 30) ^ (d4 << 45) ^ (d5 << 60);
    }
};

// Fresh keys and an empty table, with the stop flag clear.
void freshTable() {
    // Seeding comes first because initHashing draws the keys from this generator.
    seedRandom(PROCESS_SEED);
    initHashing();
    // A stop request left set would make storeEntry drop every store.
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
}

// The reference is to the live table, so a test can also write a slot directly through it.
TranspositionBucket& bucketAt(uint64_t hash) {
    return engine.transpositionTable[bucketIndex(hash)];
}

// Stores at `hash` by way of positionHash, as the search does.
void storeAt(uint64_t hash, int value, int move, int bound, int depth, int priority) {
    worker().positionHash = hash;
    storeEntry(value, move, bound, depth, priority);
}

// A probe may lower beta in place, so callers set it again before a probe that depends on it.
ProbeOutcome probeAt(uint64_t hash, int depth, int alpha, int& beta, bool isRoot) {
    worker().positionHash = hash;
    return probeTable(depth, alpha, beta, isRoot);
}

TEST(Hashing, KeysFollowTheDrawOrderOfTheCallingThread) {
    seedRandom(PROCESS_SEED);
    initHashing();
    ReferenceGenerator reference{PROCESS_SEED};
    for (int i = 0; i < 2 * ZOBRIST_HALF; ++i)
        ASSERT_EQ(engine.zobristKeys[i], reference.key()) << "key " << i;
    // A second game continues the same sequence.
    initHashing();
    // Without a new seed, the first key of the second game is the draw that follows the last key
    // of the first. This also shows that initHashing takes nothing else from the generator.
    EXPECT_EQ(engine.zobristKeys[0], reference.key());
}

TEST(Hashing, KeysUseAllSixtyFourBits) {
    freshTable();
    uint64_t all = 0;
    for (uint64_t key : engine.zobristKeys) all |= key;
    // The OR has a bit clear only if no key sets it, as bits 60 to 63 would be without the fifth
    // draw.
    EXPECT_EQ(all, ~uint64_t(0));
    // A stone with a zero key would leave the hash unchanged.
    for (uint64_t key : engine.zobristKeys) EXPECT_NE(key, 0u);
}

TEST(Hashing, NewGameEmptiesEveryEntryStoredBefore) {
    freshTable();
    const uint64_t hashes[] = {0x123456789ABCDEFull, 0x800001ull, 0xFFFFFFFFFFFFFFFFull, 1};
    for (uint64_t hash : hashes) {
        storeAt(hash, 120, 7, BOUND_EXACT, 5, 100);
        storeAt(hash, 130, 8, BOUND_LOWER, 6, 50); // goes to entry 1
    }
    EXPECT_TRUE(engine.tableTouched);
    initHashing();
    EXPECT_FALSE(engine.tableTouched);
    for (uint64_t hash : hashes) {
        int beta = 20000;
        // Depth 0 and a wide window would let the exact entry cut off if it were still live, and
        // the lower bound would at least give its move.
        ProbeOutcome outcome = probeAt(hash, 0, -20000, beta, false);
        EXPECT_FALSE(outcome.cutoff);
        EXPECT_EQ(outcome.hashMove, -1);
        for (const StoredEntry& stored : bucketAt(hash).entry) {
            const TranspositionEntry entry = liveEntry(readEntry(stored));
            EXPECT_EQ(entry.key, 0u);
            EXPECT_EQ(entry.bound, BOUND_EMPTY);
            EXPECT_EQ(entry.priority, 0);
            EXPECT_EQ(entry.move, 0);
        }
    }
}

// A new game empties the table by a new entry age. An entry of the first
// game, never overwritten, must not come back to life when the ages come
// round again; and in every game an older game's entry is replaced as an
// empty one would be.
TEST(Hashing, EntriesOfEarlierGamesStayEmptyThroughEveryAge) {
    freshTable();
    const uint64_t firstGame = 0xABCDEF0123ull;
    const uint64_t everyGame = 0x5555ull; // another bucket
    // Exact and deep, so it would cut off the depth 0 probes below if its age ever counted as
    // current again.
    storeAt(firstGame, 300, 9, BOUND_EXACT, 20, 900);
    storeAt(everyGame, 300, 9, BOUND_EXACT, 20, 900);
    for (int game = 1; game <= 2 * TABLE_AGES + 1; ++game) {
        initHashing();
        int beta = 20000;
        ProbeOutcome outcome = probeAt(firstGame, 0, -20000, beta, false);
        ASSERT_FALSE(outcome.cutoff) << "game " << game;
        ASSERT_EQ(outcome.hashMove, -1) << "game " << game;
        // Last game's high-priority entry does not keep its slot: a
        // low-priority store of another position takes entry 0.
        const uint64_t sameBucket = everyGame + TABLE_BUCKETS * uint64_t(game);
        // Adding a multiple of TABLE_BUCKETS changes the key but not the bucket. Priority 1
        // against 900 would go to entry 1 if last game's entry still counted.
        storeAt(sameBucket, 10, 3, BOUND_LOWER, 1, 1);
        EXPECT_EQ(liveEntry(readEntry(bucketAt(everyGame).entry[0])).key, sameBucket)
            << "game " << game;
        EXPECT_EQ(liveEntry(readEntry(bucketAt(everyGame).entry[1])).key, 0u) << "game " << game;
        beta = 20000;
        EXPECT_EQ(probeAt(sameBucket, 0, -20000, beta, false).hashMove, 3) << "game " << game;
        // Priority 900 beats the 1 just stored, so entry 0 again holds a strong entry for the next
        // game to discard.
        storeAt(everyGame, 300, 9, BOUND_EXACT, 20, 900);
    }
}

TEST(Hashing, ShallowEntryGivesItsMoveWithoutCutOff) {
    freshTable();
    const uint64_t hash = 0xABCDEF0012345ull;
    for (int bound : {BOUND_EXACT, BOUND_UPPER, BOUND_LOWER}) {
        // Equal priority replaces entry 0, so each pass probes the bound it has just stored.
        storeAt(hash, 500, 42, bound, 3, 60);
        int beta = 20000;
        ProbeOutcome outcome = probeAt(hash, 4, -20000, beta, false);
        EXPECT_FALSE(outcome.cutoff);
        EXPECT_EQ(outcome.hashMove, 42);
        // At sufficient depth the upper bound would have lowered beta to 501.
        EXPECT_EQ(beta, 20000);
    }
}

TEST(Hashing, ExactEntryCutsOffEvenAtTheRoot) {
    freshTable();
    const uint64_t hash = 0x5555AAAA5555ull;
    storeAt(hash, -321, 17, BOUND_EXACT, 4, 60);
    for (bool isRoot : {true, false}) {
        int beta = 20000;
        ProbeOutcome outcome = probeAt(hash, 4, -20000, beta, isRoot);
        ASSERT_TRUE(outcome.cutoff);
        EXPECT_EQ(outcome.result.value, -321);
        EXPECT_EQ(outcome.result.move, 17);
    }
}

TEST(Hashing, UpperBoundCutsBelowAlphaAndOtherwiseLowersBetaAwayFromTheRoot) {
    freshTable();
    const uint64_t hash = 0x77777777ull;
    storeAt(hash, 40, 9, BOUND_UPPER, 5, 60);

    int beta = 20000;
    // The score is at most 40 and alpha is already 40, so equality is enough to cut off. A bound's
    // cut-off carries no move.
    ProbeOutcome outcome = probeAt(hash, 5, 40, beta, false);
    ASSERT_TRUE(outcome.cutoff);
    EXPECT_EQ(outcome.result.value, 40);
    EXPECT_EQ(outcome.result.move, -1);

    beta = 20000;
    outcome = probeAt(hash, 5, 39, beta, false);
    EXPECT_FALSE(outcome.cutoff);
    EXPECT_EQ(outcome.hashMove, 9);
    // With alpha 39 a score of 40 is still possible, so beta drops to 40 + 1 and keeps it inside
    // the window.
    EXPECT_EQ(beta, 41);

    beta = 30; // already below value + 1
    outcome = probeAt(hash, 5, 10, beta, false);
    EXPECT_FALSE(outcome.cutoff);
    EXPECT_EQ(beta, 30);

    beta = 20000;
    outcome = probeAt(hash, 5, 39, beta, true);
    EXPECT_FALSE(outcome.cutoff);
    EXPECT_EQ(outcome.hashMove, 9);
    // At the root the same bound gives its move but leaves the window alone.
    EXPECT_EQ(beta, 20000);
}

TEST(Hashing, LowerBoundCutsAtBetaAndOtherwiseOnlyGivesItsMove) {
    freshTable();
    const uint64_t hash = 0x99999999ull;
    storeAt(hash, 300, 11, BOUND_LOWER, 5, 60);

    int beta = 300;
    ProbeOutcome outcome = probeAt(hash, 5, -20000, beta, false);
    ASSERT_TRUE(outcome.cutoff);
    EXPECT_EQ(outcome.result.value, 300);
    EXPECT_EQ(outcome.result.move, -1);

    // One above the stored 300, the bound no longer proves a score of at least beta.
    beta = 301;
    outcome = probeAt(hash, 5, -20000, beta, false);
    EXPECT_FALSE(outcome.cutoff);
    EXPECT_EQ(outcome.hashMove, 11);
    EXPECT_EQ(beta, 301);
}

TEST(Hashing, SecondEntryIsFoundWhenTheFirstHoldsAnotherPosition) {
    freshTable();
    const uint64_t first = 0x1000000ull | 5, second = 0x2000000ull | 5; // one bucket
    storeAt(first, 10, 1, BOUND_EXACT, 5, 100);
    // Priority 90 is below 100, so this goes to entry 1 and the probe must look past entry 0.
    storeAt(second, 20, 2, BOUND_EXACT, 5, 90);
    int beta = 20000;
    EXPECT_EQ(probeAt(second, 5, -20000, beta, false).result.move, 2);
    EXPECT_EQ(probeAt(first, 5, -20000, beta, false).result.move, 1);
    EXPECT_FALSE(probeAt(0x3000000ull | 5, 0, -20000, beta, false).cutoff);
}

TEST(Hashing, PriorityDecidesWhichEntryIsReplaced) {
    freshTable();
    const uint64_t hash = 0x4242ull;
    TranspositionBucket& bucket = bucketAt(hash);
    storeAt(hash, 1, 1, BOUND_EXACT, 2, 4010);
    EXPECT_EQ(readEntry(bucket.entry[0]).move, 1);

    // One below entry 0's priority sends the store to entry 1, even though both hold the same key.
    storeAt(hash, 2, 2, BOUND_EXACT, 2, 4009);
    EXPECT_EQ(readEntry(bucket.entry[0]).move, 1);
    EXPECT_EQ(readEntry(bucket.entry[1]).move, 2);

    // A tie takes entry 0. The entry it displaces is dropped, not moved down: entry 1 still holds
    // move 2.
    storeAt(hash, 3, 3, BOUND_EXACT, 2, 4010);
    EXPECT_EQ(readEntry(bucket.entry[0]).move, 3);
    EXPECT_EQ(readEntry(bucket.entry[1]).move, 2);

    storeAt(hash, 4, 4, BOUND_LOWER, 7, 4011);
    const TranspositionEntry entry = readEntry(bucket.entry[0]);
    EXPECT_EQ(entry.key, hash);
    EXPECT_EQ(entry.value, 4);
    EXPECT_EQ(entry.bound, BOUND_LOWER);
    EXPECT_EQ(entry.depth, 7);
    EXPECT_EQ(entry.priority, 4011);
    EXPECT_EQ(entry.move, 4);
}

TEST(Hashing, EmptyFirstEntryIsAlwaysTheTarget) {
    freshTable();
    const uint64_t hash = 0x4343ull;
    TranspositionBucket& bucket = bucketAt(hash);
    TranspositionEntry unwritten{};
    unwritten.priority = 60000; // a priority left in an entry never written
    writeEntry(bucket.entry[0], unwritten);
    // Priority 0 would lose to 60000 in a comparison, so emptiness has to be decided before
    // priorities are compared.
    storeAt(hash, -20001, -1, BOUND_EXACT, 11, 0);
    EXPECT_EQ(readEntry(bucket.entry[0]).value, -20001);
    EXPECT_EQ(readEntry(bucket.entry[0]).priority, 0);
    EXPECT_EQ(readEntry(bucket.entry[1]).bound, BOUND_EMPTY);
}

TEST(Hashing, NothingIsStoredWhileAStopIsRequested) {
    freshTable();
    const uint64_t hash = 0x6666ull;
    for (int stop : {STOP_ASKED, STOP_TIMER_ENDED}) {
        engine.stopRequest.store(stop, std::memory_order_relaxed);
        storeAt(hash, 5, 5, BOUND_EXACT, 3, 30);
        engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
        EXPECT_EQ(readEntry(bucketAt(hash).entry[0]).bound, BOUND_EMPTY);
        EXPECT_EQ(readEntry(bucketAt(hash).entry[0]).key, 0u);
    }
}

TEST(Hashing, EmptyWindowHashesToZero) {
    freshTable();
    test::setEmptyWindow(15);
    EXPECT_EQ(windowHash(), 0u);
}

TEST(Hashing, WindowHashTakesBlackKeysFromTheFirstHalfAndWhiteFromTheSecond) {
    freshTable();
    test::setWindow({
        "X....",
        "..O..",
        ".....",
        ".....",
        "...OX",
    });
    // Cells count row by row, five to a row: the white stone in row 1, column 2 is 1 * 5 + 2 = 7,
    // and the one in row 4, column 3 is 23. White's keys start at 401.
    const uint64_t expected = engine.zobristKeys[0] ^ engine.zobristKeys[401 + 7] ^
                              engine.zobristKeys[401 + 23] ^ engine.zobristKeys[24];
    EXPECT_EQ(windowHash(), expected);
}

TEST(Hashing, PlacingAndRemovingAStoneRestoresTheHash) {
    freshTable();
    test::setWindow({
        "X....",
        "..O..",
        ".....",
        ".....",
        ".....",
    });
    worker().positionHash = windowHash();
    const uint64_t before = worker().positionHash;
    // Row 3, column 2 gives index 17, while windowBoard takes the column first. Two stones on the
    // board give parity 0, black's half of the keys.
    const int index = 3 * 5 + 2, parity = worker().windowStones % 2; // black to move
    worker().positionHash ^= stoneKey(index, parity);
    worker().windowBoard[2][3] = BLACK;
    ++worker().windowStones;
    EXPECT_EQ(worker().positionHash, windowHash());
    --worker().windowStones;
    worker().windowBoard[2][3] = EMPTY;
    // The count must drop before this line: with three stones the parity would be 1 and pick
    // white's key. XOR with the same key then undoes the placement.
    worker().positionHash ^= stoneKey(index, worker().windowStones % 2);
    EXPECT_EQ(worker().positionHash, before);
}

} // namespace
} // namespace kestrelon
