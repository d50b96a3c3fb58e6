// Zetpel's engine calls on the core: search and its stops, reports, the
// think budget, the opponent's move with its console diagrams and boxes,
// and the out-of-step rule. Standard output is captured and compared with
// golden lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

#include "board.h"
#include "engine.h"
#include "platform.h"
#include "search.h"
#include "zetpel_test_util.h"

using namespace zetpel;
using zt::Position;

namespace {

// One engine report as OnReport received it; a null line is stored as empty text.
struct ReportRecord {
    int score, depth, speed;
    std::string line;
};
// Reports may arrive from a search thread, so this list is touched only under reportMutex; SetUp
// clears it before each test.
std::mutex reportMutex;
std::vector<ReportRecord> reports;

// Report callback given to Initialization; every call in these tests must pass no current-move
// text.
void EI_CALL OnReport(int score, int depth, int speed, const char* line, const char* current) {
    std::lock_guard<std::mutex> lock(reportMutex);
    EXPECT_EQ(current, nullptr);
    reports.push_back({score, depth, speed, line ? line : ""});
}

// Returns a copy taken under the lock, so a test can inspect it while a search may still be
// reporting.
std::vector<ReportRecord> Reports() {
    std::lock_guard<std::mutex> lock(reportMutex);
    return reports;
}

// Console diagram of the starting position, which MakeMove prints before it applies the opponent's
// move.
const char* const kStartDiagram =
    "\n"
    "\t\t  b   b   b   b \n"
    "\t\tb   b   b   b   \n"
    "\t\t  b   b   b   b \n"
    "\t\t.   .   .   .   \n"
    "\t\t  .   .   .   . \n"
    "\t\tw   w   w   w   \n"
    "\t\t  w   w   w   w \n"
    "\t\tw   w   w   w   \n"
    "\n";
// The same diagram after c3d4: the white man has left c3 for d4.
const char* const kAfterC3D4 =
    "\n"
    "\t\t  b   b   b   b \n"
    "\t\tb   b   b   b   \n"
    "\t\t  b   b   b   b \n"
    "\t\t.   .   .   .   \n"
    "\t\t  .   w   .   . \n"
    "\t\tw   .   w   w   \n"
    "\t\t  w   w   w   w \n"
    "\t\tw   w   w   w   \n"
    "\n";

class ZetpelEngine : public ::testing::Test {
protected:
    // Shared reports are cleared first; whatever Initialization prints is swallowed by quiet, and
    // it is shown on standard error only if the test has already failed.
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(reportMutex);
            reports.clear();
        }
        zt::StdoutCapture quiet;
        Initialization(OnReport, 64);
        SetTimeControl(1, 0);
    }
    // Each test ends with OnExit, the counterpart of SetUp's Initialization.
    void TearDown() override { OnExit(); }
};

// Texts of the root moves in the engine's current position, read from the moveStack entries that
// GenerateRootMoves fills; used to check that Think answers with a legal move.
std::vector<std::string> LegalTexts() {
    std::vector<std::string> out;
    char text[kMoveTextSize];
    GenerateRootMoves();
    for (int i = 0; i < RootMoveCount(); ++i) {
        MoveToText(&moveStack[i], text);
        out.push_back(text);
    }
    return out;
}

}  // namespace

// Worked numbers: 60000/20 = 3000; 3000 + 2000/2 = 4000; 19/20 and 1/2 both round down to 0;
// negative inputs give 0; the largest ints give 2147483647/20 + 2147483647/2 = 1181116005 without
// overflow.
TEST(ZetpelBudget, TwentiethOfTheClockPlusHalfTheIncrement) {
    EXPECT_EQ(ThinkBudgetMs(60000, 0), 3000);
    EXPECT_EQ(ThinkBudgetMs(60000, 2000), 4000);
    EXPECT_EQ(ThinkBudgetMs(19, 1), 0);
    EXPECT_EQ(ThinkBudgetMs(-5000, -100), 0);
    EXPECT_EQ(ThinkBudgetMs(2147483647, 2147483647), 107374182 + 1073741823);
}

TEST_F(ZetpelEngine, NameWorksBeforeInitialisation) { EXPECT_STREQ(GetName(), "Zetpel"); }

TEST_F(ZetpelEngine, OpponentMovePrintsTheBoardBeforeAndAfter) {
    NewGame();
    zt::StdoutCapture capture;
    MakeMove("c3d4");
    EXPECT_EQ(capture.Text(), std::string(kStartDiagram) + kAfterC3D4);
    EXPECT_EQ(sideToMove, kBlack);
}

// With one legal capture the engine answers without searching: one move line, no reports, and the
// move played on its own board.
TEST_F(ZetpelEngine, SingleLegalMoveAnswersAtOnceWithoutReports) {
    SetupBoard(Position({"d4w", "c3b", "h8b"}, 'w').c_str());
    SetTime(600000, 600000);
    zt::StdoutCapture capture;
    const char* move = Think();
    ASSERT_NE(move, nullptr);
    EXPECT_STREQ(move, "d4:c3:b2");
    EXPECT_EQ(capture.Text(), "move d4:c3:b2\n");
    EXPECT_TRUE(Reports().empty());
    // The capture is applied: the man lands on b2, c3 is emptied, and Black is to move.
    EXPECT_EQ(zt::EnginePositionText(), Position({"b2w", "h8b"}, 'b'));
}

// Even with a zero budget, depth 1 is finished, so a legal move and at least one report come back.
TEST_F(ZetpelEngine, BudgetZeroStillCompletesTheFirstIteration) {
    NewGame();
    SetTime(0, 0);
    const std::vector<std::string> legal = LegalTexts();
    zt::StdoutCapture capture;
    const char* move = Think();
    ASSERT_NE(move, nullptr);
    EXPECT_NE(std::find(legal.begin(), legal.end(), std::string(move)), legal.end());
    EXPECT_EQ(capture.Text(), "move " + std::string(move) + "\n");
    const std::vector<ReportRecord> r = Reports();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front().depth, 1);
    // Each report: the best move's text, then later moves by their squares.
    const std::regex line("[a-h][1-8](:[a-h][1-8])*:?[a-h][1-8] ([a-h][1-8][a-h][1-8] )*");
    for (const ReportRecord& rec : r) EXPECT_TRUE(std::regex_match(rec.line, line)) << rec.line;
    // The first move of the last report is the move that was played.
    EXPECT_EQ(r.back().line.substr(0, r.back().line.find(' ')), move);
}

TEST_F(ZetpelEngine, DecisiveScoreEndsTheSearchUnlessAnalysing) {
    // Every capture of the last black man wins at once: the first
    // iteration's score ends the search however much time is left.
    const std::string position = Position({"a1W", "e1W", "c3b"}, 'w');
    SetupBoard(position.c_str());
    // A huge clock shows that the stop comes from the score and not from the budget.
    SetTime(100000000, 0);
    ASSERT_GE(LegalTexts().size(), 2u);
    zt::StdoutCapture capture;
    ASSERT_NE(Think(), nullptr);
    capture.Text();
    std::vector<ReportRecord> r = Reports();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back().depth, 1);
    // A score above 10000 is what the test counts as decisive.
    EXPECT_GT(r.back().score, 10000);

    // Analysing, the same position is searched to the last depth.
    SetupBoard(position.c_str());
    {
        std::lock_guard<std::mutex> lock(reportMutex);
        reports.clear();
    }
    zt::StdoutCapture analysis;
    // Analyse ignores the decisive score and runs to depth 63, printing one move line and leaving
    // the position unchanged.
    Analyse();
    const std::string out = analysis.Text();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    // rfind with position 0 checks that the output starts with the expected capture.
    EXPECT_EQ(out.rfind("move a1:c3:", 0), 0u) << out;
    r = Reports();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back().depth, 63);
    EXPECT_EQ(zt::EnginePositionText(), position);
}

// White has no legal move here: Think returns null, Analyse prints nothing, and the position is
// left as it was.
TEST_F(ZetpelEngine, NoLegalMoveReturnsNullAndPlaysNothing) {
    const std::string position = Position({"h8w", "g7b", "f6b"}, 'w');
    SetupBoard(position.c_str());
    SetTime(1000, 1000);
    zt::StdoutCapture capture;
    EXPECT_EQ(Think(), nullptr);
    Analyse();
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(zt::EnginePositionText(), position);
}

TEST_F(ZetpelEngine, MoveNotFoundShowsTheBoxesAndStopsPlaying) {
    SetupBoard(Position({"c3w", "d4b", "f6b", "a7b"}, 'w').c_str());
    plat::MessageBoxRecorder boxes;
    zt::StdoutCapture capture;
    MakeMove("c3:f6:d4:g7");  // the right squares in the wrong order
    const std::vector<plat::MessageBoxRecord> b = boxes.Boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].text, "Zetpel: move not found");
    EXPECT_EQ(b[0].caption, "c3:f6:d4:g7");
    EXPECT_EQ(b[1].text, "c3:d4:f6:g7");
    EXPECT_EQ(b[1].caption, "Move list");
    // The failed move leaves the engine out of step.
    EXPECT_TRUE(OutOfStep());
    // Out of step: nothing is searched or played until a new set-up.
    SetTime(1000, 1000);
    EXPECT_EQ(Think(), nullptr);
    EXPECT_EQ(PonderHit("a7b8"), nullptr);
    const std::string out = capture.Text();
    EXPECT_EQ(out.find("move "), std::string::npos);
    EXPECT_EQ(out.find("Error"), std::string::npos);
    // A new game clears the out-of-step state.
    NewGame();
    EXPECT_FALSE(OutOfStep());
    zt::StdoutCapture again;
    MakeMove(nullptr);
    EXPECT_TRUE(OutOfStep());
    EXPECT_EQ(boxes.Boxes().size(), 2u + 1u + 7u);  // the box, then the seven moves of the start
}

TEST_F(ZetpelEngine, PonderHitIsMakeMoveThenThink) {
    // After d4-c3 every White capture ends the game, so the search is the
    // same however fast it runs.
    const std::string position = Position({"a1W", "e1W", "d4b"}, 'b');
    SetupBoard(position.c_str());
    SetTime(100000, 100000);
    std::string first, firstOut;
    {
        zt::StdoutCapture capture;
        // PonderHit plays the move and searches in one call; the second half repeats this as
        // MakeMove then Think from the same set-up.
        const char* m = PonderHit("d4c3");
        ASSERT_NE(m, nullptr);
        first = m;
        firstOut = capture.Text();
    }
    const std::string afterFirst = zt::EnginePositionText();
    SetupBoard(position.c_str());
    SetTime(100000, 100000);
    zt::StdoutCapture capture;
    MakeMove("d4c3");
    const char* m = Think();
    ASSERT_NE(m, nullptr);
    // Both routes must return the same move, print the same lines and leave the same position.
    EXPECT_EQ(first, m);
    EXPECT_EQ(firstOut, capture.Text());
    EXPECT_EQ(afterFirst, zt::EnginePositionText());
}

TEST_F(ZetpelEngine, TooManyPiecesAreLeftOffWithAConsoleLine) {
    std::string out;
    {
        zt::StdoutCapture capture;
        // Every square is filled, with more than twelve pieces of each colour; SetupBoard must
        // keep thirteen per colour, print one console line, and then still allow a search free of
        // errors.
        SetupBoard("bbbbbbbbbbbbbbbbwwwwwwwwwwwwwwwww");
        out = capture.Text();
    }
    EXPECT_EQ(out, "Setup: more than 12 pieces of one colour, 8 left off\n");
    EXPECT_EQ(entryCount[kWhite], 13);
    EXPECT_EQ(entryCount[kBlack], 13);
    SetTime(0, 0);
    const char* move;
    {
        zt::StdoutCapture think;
        move = Think();
        out = think.Text();
    }
    EXPECT_NE(move, nullptr);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
}

TEST_F(ZetpelEngine, PrintBoardReportsABrokenPieceList) {
    NewGame();
    pieces[kWhite][1].cell = 55;  // e5, an empty square
    zt::StdoutCapture capture;
    PrintBoard();
    const std::string out = capture.Text();
    // The expected line names white piece 1, its cell 55, and the value 0 found on that square.
    EXPECT_NE(out.find("\nError white1\t55\t0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error black"), std::string::npos);
}

// ---- Stops across threads ------------------------------------------------------

TEST_F(ZetpelEngine, StopBeforeTheAnalysisStartsIsNotLost) {
    // A Stop issued before Analyse begins must still end it: exactly one move line, and the
    // position unchanged.
    NewGame();
    Stop();  // lands before the worker runs
    zt::StdoutCapture capture;
    std::thread worker([] { Analyse(); });
    worker.join();
    const std::string out = capture.Text();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(out.rfind("move ", 0), 0u);
    // The engine's text is the first 32 characters of INITIAL_POSITION_STRING followed by w for
    // the side to move.
    EXPECT_EQ(zt::EnginePositionText(), std::string(INITIAL_POSITION_STRING).substr(0, 32) + "w");
}

TEST_F(ZetpelEngine, StopEndsAnAnalysisAndLeavesThePosition) {
    NewGame();
    MakeMove("c3d4");
    const std::string position = zt::EnginePositionText();
    zt::StdoutCapture capture;
    std::thread worker([] { Analyse(); });
    // 50 ms gives the analysis time to start before Stop arrives.
    plat::Sleep(50);
    Stop();
    worker.join();
    const std::string out = capture.Text();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // Stopping the analysis must not leave any searched move on the board.
    EXPECT_EQ(zt::EnginePositionText(), position);
}

TEST_F(ZetpelEngine, OpponentMoveDuringAnalysisStopsItFirst) {
    NewGame();
    zt::StdoutCapture capture;
    std::thread worker([] { Analyse(); });
    while (!analysingFlag.load()) plat::Sleep(1);
    MakeMove("c3d4");  // stops the analysis, waits for it, then plays
    worker.join();
    EXPECT_EQ(sideToMove, kBlack);
    // The opponent's move was played after the stop: the white man now stands on d4.
    EXPECT_EQ(board[CellOfName("d4")].content, kWhite);
    EXPECT_EQ(capture.Text().find("Error"), std::string::npos);
}

// ---- Outside input --------------------------------------------------------------------

TEST_F(ZetpelEngine, ArbitrarySetupAndMoveTextsNeverBreakTheEngine) {
    // Random set-up texts of any length and alphabet (more than twelve
    // pieces, men on their crowning rows, unknown characters), random move
    // texts, then a search: the engine stays consistent and plays a move of
    // its own position by the reference's rules, or nothing when it has none.
    std::mt19937 rng(4242);
    // Piece letters, many empties so blank squares are common, and characters the set-up does not
    // use as pieces.
    const char alphabet[] = "wWbB..........xW\x01";
    std::string out;
    for (int n = 0; n < 150; ++n) {
        std::string text;
        const int length = static_cast<int>(rng() % 40);
        for (int i = 0; i < length; ++i) text += alphabet[rng() % (sizeof alphabet - 1)];
        char move[80];
        // Up to 78 characters, which fits move[80] together with its terminator.
        const int moveLength = static_cast<int>(rng() % 79);
        for (int i = 0; i < moveLength; ++i) move[i] = "abcdefgh12345678:x"[rng() % 18];
        move[moveLength] = '\0';
        const char* result;
        std::string before;
        {
            zt::StdoutCapture capture;
            plat::MessageBoxRecorder boxes;
            SetupBoard(text.c_str());
            MakeMove(move);
            // The set-up is repeated so the search starts from the set-up position whether or not
            // the random move matched a legal one.
            SetupBoard(text.c_str());
            before = zt::EnginePositionText();
            SetTime(0, 0);
            result = Think();
            out = capture.Text();
        }
        ASSERT_EQ(out.find("Error"), std::string::npos) << text << "\n" << out;
        // rref's generator, run on the same position text, decides whether Think must return null
        // or one of its legal moves.
        const std::vector<rref::Move> legal = rref::Generator(rref::FromText(before)).LegalMoves();
        if (legal.empty()) {
            EXPECT_EQ(result, nullptr) << before;
            continue;
        }
        ASSERT_NE(result, nullptr) << before;
        EXPECT_NE(rref::FindByEngineText(legal, result), nullptr) << before << " " << result;
    }
}
