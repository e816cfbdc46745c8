// Under renju black never answers on a forbidden point while a legal one
// exists, and a position lost to a five it may not block is reported as
// lost: through the real binary, on the record of a game lost by such a foul
// and on a small position with the same four and overline.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_process.h"
#include "support/forced_foul.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{20000};

bool startsWith(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

struct Answer {
    std::string move;
    std::string nodesLine; // the report line, empty when none was written
};

// BOARD with the record's stones, black (the engine, to move) as f = 1.
Answer answerOn(EngineProcess& engine, const char* record) {
    engine.send("BOARD");
    const std::vector<RecordPoint> points = recordPoints(record);
    for (std::size_t i = 0; i < points.size(); ++i)
        engine.send(std::to_string(points[i].x) + "," + std::to_string(points[i].y) +
                    (i % 2 == 0 ? ",1" : ",2"));
    engine.send("DONE");
    Answer answer;
    for (;;) {
        const std::optional<std::string> line = engine.readLine(REPLY_TIMEOUT);
        if (!line) return answer;
        if (startsWith(*line, "MESSAGE Nodes=")) answer.nodesLine = *line;
        if (!startsWith(*line, "MESSAGE")) {
            answer.move = *line;
            return answer;
        }
    }
}

// The points of a FORBID line, as "x,y".
std::set<std::string> forbiddenPoints(const std::string& line) {
    std::set<std::string> points;
    for (std::size_t i = 7; i + 4 <= line.size() && line[i] != '.'; i += 4)
        points.insert(std::to_string(std::stoi(line.substr(i, 2))) + "," +
                      std::to_string(std::stoi(line.substr(i + 2, 2))));
    return points;
}

struct Setting {
    const char* name;
    std::vector<const char*> infos;
    bool reportsLoss; // the threat search sees the five, so the report says lost
};

TEST(RenjuFoulProtocol, BlackAnswersALegalPointAndReportsTheLoss) {
    struct Record {
        const char* name;
        const char* moves;
        std::string foul; // white's only five point, forbidden to black
    };
    const Record records[] = {
        {"game after 70 stones", FORCED_FOUL_RECORD, "7,5"},
        {"the four and the overline alone", SMALL_FORCED_FOUL_RECORD, "7,5"},
        {"a double three after 26 stones", DOUBLE_THREE_FOUL_RECORD, "4,11"},
    };
    const Setting settings[] = {
        {"whole board", {}, true},
        {"cut window", {"INFO static 0"}, true},
        {"no threat search", {"INFO compute_vcf 0"}, false},
    };
    for (const Record& record : records)
        for (const Setting& setting : settings) {
            SCOPED_TRACE(std::string(record.name) + ", " + setting.name);
            EngineProcess engine;
            ASSERT_TRUE(engine.started());
            ASSERT_TRUE(engine.readLine(REPLY_TIMEOUT));
            for (const char* line :
                 {"START 15", "INFO rule 4", "INFO timeout_turn 1000", "INFO timeout_match 60000"})
                engine.send(line);
            for (const char* line : setting.infos) engine.send(line);
            ASSERT_EQ(engine.readLine(REPLY_TIMEOUT), "OK");

            const Answer answer = answerOn(engine, record.moves);
            ASSERT_FALSE(answer.move.empty()) << engine.transcript();
            EXPECT_NE(answer.move, record.foul) << engine.transcript();
            if (setting.reportsLoss) {
                // Any value of -15000 or below is a proven loss.
                const std::size_t at = answer.nodesLine.find("Evaluation=");
                ASSERT_NE(at, std::string::npos) << engine.transcript();
                EXPECT_LE(std::stoi(answer.nodesLine.substr(at + 11)), -15000) << answer.nodesLine;
            }
            // The answer was no forbidden point of the position it answered.
            engine.send("TAKEBACK");
            ASSERT_EQ(engine.readReply(REPLY_TIMEOUT), "OK");
            engine.send("YXSHOWFORBID");
            const std::optional<std::string> forbid = engine.readReply(REPLY_TIMEOUT);
            ASSERT_TRUE(forbid && startsWith(*forbid, "FORBID "));
            const std::set<std::string> forbidden = forbiddenPoints(*forbid);
            EXPECT_TRUE(forbidden.count(record.foul)) << *forbid;
            EXPECT_FALSE(forbidden.count(answer.move)) << answer.move << " in " << *forbid;
        }
}

} // namespace
} // namespace kestrelon::test
