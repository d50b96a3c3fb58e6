// Search reports from a real engine thread to the window's buffers: the
// texts cut at 255 characters, the '(' report in a match, reports with no
// mode on or from an engine that is gone, and a flood of reports.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "board.h"
#include "engine_host.h"
#include "play_flags.h"
#include "run_tree.h"

namespace {

// Each test gets a fresh RunTree and the test engine loaded as WhiteSlot, starting a new game.
// SetUp then clears SearchInfo and writes "before" into bestLine as a marker: a report that
// reaches the buffers overwrites it, and one that is filtered out leaves it.
struct ReportFixture : ::testing::Test {
    RunTree tree;
    EngineSlot* engine = nullptr;

    void SetUp() override {
        SetInitialPosition();
        WhiteSlot = LoadEngineOrRefuse("TestEngine.dll", kEngineCantBeLoaded);
        // LoadEngineOrRefuse returns null on refusal, and this assertion then ends the test before
        // any think starts.
        ASSERT_NE(WhiteSlot, nullptr);
        engine = WhiteSlot;
        engine->EI_NewGame();
        SearchInfo = SearchReport{};
        strcpy(SearchInfo.bestLine, "before");
    }

    // One think that sends the given reports; returns the messages the
    // window gets up to and including the move.
    std::vector<HostMessage> Think(const char* reports) {
        // The reports are configured before the log is cleared, so the log holds only this think's
        // calls, such as the engine's "report-lengths" entry.
        EngineProbe(engine).Configure("reports", reports);
        EngineProbe(engine).ClearLog();
        EXPECT_TRUE(StartThink(engine));
        std::vector<HostMessage> messages;
        HostMessage message;
        // The loop stops at the first move, or earlier if WaitEngineMessage returns false; in that
        // case the check on the last message fails.
        while (WaitEngineMessage(&message)) {
            messages.push_back(message);
            if (message.message == WM_ENGINE_MOVE) break;
        }
        EXPECT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().message, unsigned(WM_ENGINE_MOVE));
        // Resetting the engine's board after each think lets several Think calls in one test start
        // from the same position.
        engine->EI_NewGame();
        return messages;
    }
};

TEST_F(ReportFixture, LongTextReportIsCutAt255InTheEngineAndTheBuffers) {
    VsEngineMode = true;
    std::vector<HostMessage> messages = Think("long-text");
    // Two messages means one report followed by the move.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, unsigned(WM_SEARCH_INFO_TEXT));
    EXPECT_EQ(SearchInfo.textForm, 1);
    EXPECT_EQ(std::string(SearchInfo.bestLine), std::string(255, 'b'));
    EXPECT_EQ(std::string(SearchInfo.currentMove), std::string(255, 'c'));
    EXPECT_EQ(std::string(SearchInfo.scoreText), std::string(255, 's'));
    EXPECT_EQ(std::string(SearchInfo.depthText), std::string(255, 'd'));
    EXPECT_EQ(std::string(SearchInfo.speedText), std::string(255, 'v'));
    // The engine's own best line and current move were shortened in place.
    std::vector<LoggedCall> log = EngineProbe(engine).Log();
    // The test engine logs the lengths of its own strings after the host took the report. 255 here
    // shows that a text report shortened the engine's own strings.
    int lengths = FindCall(log, "report-lengths");
    ASSERT_GE(lengths, 0);
    EXPECT_EQ(log[static_cast<size_t>(lengths)].args, "best=255 current=255");
}

TEST_F(ReportFixture, LongNumericReportIsCutInTheBuffersOnly) {
    VsEngineMode = true;
    std::vector<HostMessage> messages = Think("long-numeric");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, unsigned(WM_SEARCH_INFO));
    EXPECT_EQ(SearchInfo.textForm, 0);
    EXPECT_EQ(std::string(SearchInfo.bestLine), std::string(255, 'n'));
    EXPECT_EQ(std::string(SearchInfo.currentMove), std::string(255, 'm'));
    EXPECT_EQ(SearchInfo.score, 1);
    EXPECT_EQ(SearchInfo.depth, 2);
    EXPECT_EQ(SearchInfo.speed, 3);
    std::vector<LoggedCall> log = EngineProbe(engine).Log();
    int lengths = FindCall(log, "report-lengths");
    ASSERT_GE(lengths, 0);
    // 300 here shows that the engine's strings stayed whole for a numeric report, while the
    // buffers above hold only 255 characters.
    EXPECT_EQ(log[static_cast<size_t>(lengths)].args, "best=300 current=300");
}

TEST_F(ReportFixture, NumericAndTextReportsFillTheirBuffers) {
    VsEngineMode = true;
    Think("text");
    EXPECT_EQ(SearchInfo.textForm, 1);
    EXPECT_STREQ(SearchInfo.bestLine, "a3b4 b6a5");
    EXPECT_STREQ(SearchInfo.scoreText, "+0.12");
    EXPECT_STREQ(SearchInfo.depthText, "5/9");
    EXPECT_STREQ(SearchInfo.speedText, "100");
    EXPECT_STREQ(SearchInfo.currentMove, "a3b4");
    Think("speed0");
    EXPECT_EQ(SearchInfo.textForm, 0);
    EXPECT_STREQ(SearchInfo.bestLine, "c3d4");
    EXPECT_EQ(SearchInfo.score, -3);
    EXPECT_EQ(SearchInfo.depth, 7);
    EXPECT_EQ(SearchInfo.speed, 0);
    // A numeric report leaves the texts of the last text report alone.
    EXPECT_STREQ(SearchInfo.scoreText, "+0.12");
    // Null texts are empty texts.
    Think("null-numeric");
    EXPECT_STREQ(SearchInfo.bestLine, "");
    EXPECT_STREQ(SearchInfo.currentMove, "");
    EXPECT_EQ(SearchInfo.score, 4);
    // The marker is restored, so the empty bestLine checked below shows that the null-text report
    // itself wrote it.
    strcpy(SearchInfo.bestLine, "before");
    Think("null-text");
    EXPECT_EQ(SearchInfo.textForm, 1);
    EXPECT_STREQ(SearchInfo.bestLine, "");
    EXPECT_STREQ(SearchInfo.currentMove, "");
    EXPECT_STREQ(SearchInfo.scoreText, "1");
}

struct ModeCase {
    const char* mode;
    const char* reports;
    bool shown;
};

TEST_F(ReportFixture, ParenthesisReportIsIgnoredInAMatchOnly) {
    // A report whose text starts with '(' is dropped in a match but shown in a game or in
    // analysis. An ordinary report is shown in a match, and with no mode on nothing is shown.
    const ModeCase cases[] = {
        {"match", "paren-numeric", false}, {"match", "paren-text", false}, {"game", "paren-numeric", true},
        {"game", "paren-text", true},      {"analysis", "paren-text", true}, {"match", "numeric", true},
        {"none", "numeric", false},        {"none", "text", false},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.reports);
        // At most one mode flag is set for each case, and all are false for "none".
        VsEngineMode = strcmp(c.mode, "game") == 0;
        MatchMode = strcmp(c.mode, "match") == 0;
        AnalysisMode = strcmp(c.mode, "analysis") == 0;
        strcpy(SearchInfo.bestLine, "before");
        std::vector<HostMessage> messages = Think(c.reports);
        // A single message means only the move arrived and the report was dropped.
        EXPECT_EQ(messages.size(), c.shown ? 2u : 1u);
        if (c.shown)
            EXPECT_STRNE(SearchInfo.bestLine, "before");
        else
            EXPECT_STREQ(SearchInfo.bestLine, "before");
    }
}

TEST_F(ReportFixture, ReportsAreFilteredAgainWhenTaken) {
    // A report posted while a mode was on but taken after the mode ended, or
    // after its engine was unloaded, changes nothing.
    VsEngineMode = true;
    EngineProbe(engine).Configure("reports", "numeric");
    // The delay keeps the think running, so the mode can be switched off after the report was
    // posted but before the window takes it.
    EngineProbe(engine).Configure("delay", "5000");
    ASSERT_TRUE(StartThink(engine));
    ASSERT_TRUE(WaitForCall(EngineProbe(engine), "report"));
    VsEngineMode = false;
    HostMessage message;
    // Nothing arrives within 50 ms, so a report is checked against the modes again when it is
    // taken, not only when it is posted.
    EXPECT_FALSE(WaitEngineMessage(&message, 50));
    EXPECT_STREQ(SearchInfo.bestLine, "before");

    VsEngineMode = true;
    MatchMode = true;
    // A report posted by hand with a '(' best line is dropped during a match even though
    // VsEngineMode is also on.
    HostMessage paren = {};
    paren.message = WM_SEARCH_INFO;
    strcpy(paren.report.bestLine, "(book)");
    PostHostMessage(paren);
    EXPECT_FALSE(WaitEngineMessage(&message, 50));
    MatchMode = false;

    // The log is cleared before the new think, so WaitForCall waits for this think's report and
    // not the earlier one.
    EngineProbe(engine).ClearLog();
    StopEngineThink(engine);  // its move is posted
    ASSERT_TRUE(StartThink(engine));
    ASSERT_TRUE(WaitForCall(EngineProbe(engine), "report"));
    UnloadEngines();
    VsEngineMode = true;
    // The move posted at the stop and the new report both come from an engine that is now
    // unloaded, and neither is delivered.
    EXPECT_FALSE(WaitEngineMessage(&message, 50));
    EXPECT_STREQ(SearchInfo.bestLine, "before");
}

TEST_F(ReportFixture, AFloodOfReportsNeverGrowsTheQueue) {
    AnalysisMode = true;
    ASSERT_TRUE(StartAnalyse(engine));
    // The window is busy: nothing is taken while the engine reports.
    int most = 0;
    for (int i = 0; i < 50; ++i) {
        plat::Sleep(2);
        // The engine keeps reporting while nothing is taken, yet at most one message is ever
        // pending: a new report replaces the pending one instead of queuing behind it.
        most = std::max(most, PendingHostMessages());
    }
    EXPECT_LE(most, 1);
    StopEngineThink(engine);
    HostMessage message;
    ASSERT_TRUE(WaitEngineMessage(&message, 100));
    EXPECT_EQ(message.message, unsigned(WM_SEARCH_INFO));
    // A depth above 1 shows that the surviving report is the newest one.
    EXPECT_GT(SearchInfo.depth, 1);  // the newest report, not the first
    EXPECT_FALSE(WaitEngineMessage(&message, 0));

    // A move posted behind a report is not swallowed by later reports.
    HostMessage report = {};
    report.message = WM_SEARCH_INFO;
    HostMessage move = {};
    move.message = WM_ENGINE_MOVE;
    move.slotSerial = engine->serial;
    move.hasText = true;
    strcpy(move.text, "a3b4");
    PostHostMessage(report);
    PostHostMessage(move);
    for (int i = 0; i < 10; ++i) PostHostMessage(report);
    // Twelve posts leave three messages. The ten reports after the move merge into one, but they
    // are not merged past the move with the report before it, so the order stays report, move,
    // report.
    EXPECT_EQ(PendingHostMessages(), 3);
    ASSERT_TRUE(WaitEngineMessage(&message, 0));
    EXPECT_EQ(message.message, unsigned(WM_SEARCH_INFO));
    ASSERT_TRUE(WaitEngineMessage(&message, 0));
    EXPECT_EQ(message.message, unsigned(WM_ENGINE_MOVE));
    EXPECT_STREQ(message.text, "a3b4");
    ASSERT_TRUE(WaitEngineMessage(&message, 0));
    EXPECT_EQ(message.message, unsigned(WM_SEARCH_INFO));
}

}  // namespace
