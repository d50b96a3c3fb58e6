// The three Vorantex plug-ins loaded through the platform layer: their names,
// the board-array interface (getmove, enginecommand) with every refused
// input, whole games through getmove and through the engine interface, each
// move refereed by the tests' own rules.
#include <climits>
#include <cmath>
#include <limits>
#include <set>

#include <fstream>

#include "fake_tabelink.h"
#include "plugin_support.h"
#include "test_support.h"  // ReferenceKeys: the position keys derived independently

namespace {

using namespace gaplug;

constexpr size_t kReplySize = 256;  // the engine's documented reply and report size
constexpr size_t kBufferSize = 1024;
constexpr char kSentinel = 'Z';

// A caller's buffer, larger than the engine may use, so that writing past
// the documented size shows.
struct TextBuffer {
    char text[kBufferSize];
    TextBuffer() { memset(text, kSentinel, sizeof text); }
    bool TailUntouched() const {
        for (size_t i = kReplySize; i < kBufferSize; ++i)
            if (text[i] != kSentinel) return false;
        return true;
    }
    bool Terminated() const { return memchr(text, '\0', kReplySize) != nullptr; }
};

class BoardArrayTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override { ASSERT_TRUE(plugin_.Load(GetParam().file)) << plat::LastLibraryError(); }
    Plugin plugin_;
};

// ---- Names --------------------------------------------------------------------------------

TEST_P(BoardArrayTest, NameThroughTheLoader) {
    const Build& b = GetParam();
    Plugin shared;
    ASSERT_TRUE(shared.Load(b.file, true)) << plat::LastLibraryError();
    EXPECT_STREQ(shared.GetName(), b.name);
    EXPECT_EQ(plat::GetProcAddress(shared.library, "islegal"), nullptr) << "this engine exports no islegal";
    TextBuffer reply;
    EXPECT_EQ(shared.enginecommand("name", reply.text), 1);
    EXPECT_STREQ(reply.text, b.name);
}

// The run tree's Engines folder holds the build chosen at configuration.
TEST(InstalledEngine, IsTheConfiguredBuild) {
    Plugin installed;
    ASSERT_TRUE(installed.Load("..\\Engines\\Vorantex.dll", true)) << plat::LastLibraryError();
    const char* expected = nullptr;
    for (const Build& b : kBuilds)
        if (strcmp(b.key, VORANTEX_INSTALLED_BUILD) == 0) expected = b.name;
    ASSERT_NE(expected, nullptr) << VORANTEX_INSTALLED_BUILD;
    EXPECT_STREQ(installed.GetName(), expected);
}

// ---- enginecommand -------------------------------------------------------------------------

TEST_P(BoardArrayTest, CommandWords) {
    const Build& b = GetParam();
    const std::string longWord(3000, 'x');
    const std::string longNumber = "set hashsize " + std::string(200, '1');
    struct Case {
        std::string command;
        int result;
        std::string reply;  // "*" for the about text, checked below
    };
    const Case cases[] = {
        {"name", 1, b.name},
        {"  name", 1, b.name},
        {"about", 1, "*"},
        {"get protocolversion", 1, "2"},
        {"get gametype", 1, "21"},
        {"get gametype and more words", 1, "21"},
        {"get\tgametype", 1, "21"},
        {"help", 0, "?"},
        {"", 0, "?"},
        {"Name", 0, "?"},
        {"get", 0, "?"},
        {"get hashsizes", 0, "?"},
        {"get book", 0, "?"},
        {"set book 1", 0, "?"},
        {"set protocolversion 3", 0, "?"},
        {"set hashsize", 0, "?"},
        {"set hashsize abc", 0, "?"},
        {"set hashsize -5", 0, "?"},
        {"set hashsize 12x", 0, "?"},
        {"set hashsize 99999999999", 0, "?"},
        {longWord, 0, "?"},
        {"get " + longWord, 0, "?"},
        {longNumber, 0, "?"},
    };
    for (const Case& c : cases) {
        TextBuffer reply;
        EXPECT_EQ(plugin_.enginecommand(c.command.c_str(), reply.text), c.result) << c.command.substr(0, 40);
        ASSERT_TRUE(reply.Terminated()) << c.command.substr(0, 40);
        EXPECT_TRUE(reply.TailUntouched()) << c.command.substr(0, 40);
        if (c.reply == "*") {
            const std::string about = reply.text;
            const std::string head = std::string(b.name) + "\n\n";
            EXPECT_EQ(about.compare(0, head.size(), head), 0) << about;
            EXPECT_GT(about.size(), head.size()) << "a credits line follows";
        } else {
            EXPECT_EQ(reply.text, c.reply) << c.command.substr(0, 40);
        }
    }
    // A refused hash size leaves the table as it was.
    TextBuffer before, after;
    plugin_.enginecommand("get hashsize", before.text);
    plugin_.enginecommand("set hashsize 12x", after.text);
    plugin_.enginecommand("get hashsize", after.text);
    EXPECT_STREQ(after.text, before.text);
    // Null pointers are refused.
    TextBuffer reply;
    EXPECT_EQ(plugin_.enginecommand(nullptr, reply.text), 0);
    EXPECT_EQ(plugin_.enginecommand("name", nullptr), 0);
}

TEST_P(BoardArrayTest, HashSize) {
    TextBuffer reply;
    BoardArray board = ArrayOf(INITIAL_POSITION_STRING);
    ASSERT_EQ(plugin_.getmove(board.b, 2, 0.02, reply.text, nullptr, 0, 0, nullptr), 3);
    EXPECT_EQ(plugin_.enginecommand("get hashsize", reply.text), 1);
    EXPECT_STREQ(reply.text, "32") << "the first getmove sets up 32 MiB";

    struct Case {
        const char* set;
        const char* get;
    };
    // The table is the largest power of two of MiB within the limit.
    const Case cases[] = {{"set hashsize 64", "64"}, {"set hashsize 3", "2"}, {"set hashsize 1", "1"},
                          {"set hashsize 0", "0"}};
    for (const Case& c : cases) {
        TextBuffer untouched;
        EXPECT_EQ(plugin_.enginecommand(c.set, untouched.text), 1) << c.set;
        EXPECT_EQ(untouched.text[0], kSentinel) << c.set << ": the reply is not written";
        EXPECT_EQ(plugin_.enginecommand("get hashsize", reply.text), 1);
        EXPECT_STREQ(reply.text, c.get) << c.set;
        // The engine still plays from the resized table.
        board = ArrayOf(INITIAL_POSITION_STRING);
        EXPECT_EQ(plugin_.getmove(board.b, 2, 0.02, reply.text, nullptr, 0, 0, nullptr), 3) << c.set;
    }
}

// A size set before the first getmove is the size that getmove sets up.
TEST_P(BoardArrayTest, HashSizeBeforeTheFirstGetmove) {
    TextBuffer reply;
    EXPECT_EQ(plugin_.enginecommand("set hashsize 8", reply.text), 1);
    BoardArray board = ArrayOf(INITIAL_POSITION_STRING);
    ASSERT_EQ(plugin_.getmove(board.b, 2, 0.02, reply.text, nullptr, 0, 0, nullptr), 3);
    EXPECT_EQ(plugin_.enginecommand("get hashsize", reply.text), 1);
    EXPECT_STREQ(reply.text, "8");
}

// ---- getmove ---------------------------------------------------------------------------------

// The initial position: White moves a man from rank 3 to rank 4 (colour 2,
// and any colour but 1), Black from rank 6 to rank 5 (colour 1). Nothing
// else changes, light squares stay as they were, the move is legal.
TEST_P(BoardArrayTest, FirstMovesOfEitherSide) {
    const Build& b = GetParam();
    struct Case {
        int color;
        bool white;
    };
    const Case cases[] = {{2, true}, {1, false}, {0, true}, {3, true}, {-7, true}};
    for (const Case& c : cases) {
        const BoardArray before = ArrayOf(INITIAL_POSITION_STRING, 77);
        BoardArray board = before;
        TextBuffer str;
        ASSERT_EQ(plugin_.getmove(board.b, c.color, 0.05, str.text, nullptr, 0, 0, nullptr), 3) << c.color;
        // The Russian give-away build reports to standard output only: after
        // the first call nothing is written into str.
        if (b.rules != garef::Rules::Russian) {
            EXPECT_TRUE(str.Terminated());
        }
        EXPECT_TRUE(str.TailUntouched());
        int from = 0, to = 0, other = 0;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                if (board.b[x][y] == before.b[x][y]) continue;
                const int man = c.white ? 6 : 5;
                if (before.b[x][y] == man && board.b[x][y] == 0 && y == (c.white ? 2 : 5))
                    ++from;
                else if (before.b[x][y] == 0 && board.b[x][y] == man && y == (c.white ? 3 : 4))
                    ++to;
                else
                    ++other;
            }
        EXPECT_EQ(from, 1) << "colour " << c.color;
        EXPECT_EQ(to, 1) << "colour " << c.color;
        EXPECT_EQ(other, 0) << "colour " << c.color;
        std::string start = INITIAL_POSITION_STRING;
        start[32] = c.white ? 'w' : 'b';
        EXPECT_TRUE(IsSuccessor(b.rules, start, PositionOfArray(board, c.white ? 'b' : 'w')))
            << start << " -> " << PositionOfArray(board, c.white ? 'b' : 'w');
    }
}

// Input codes by their bits: 2 White, else 1 Black, else empty; 8 a king.
// The array comes back with the engine's own codes only.
TEST_P(BoardArrayTest, CodesAreReadByTheirBits) {
    const Build& b = GetParam();
    BoardArray board = ArrayOf(std::string(32, '.') + "w");
    board.b[2][2] = 7;    // c3: bits 1, 2 and 4, White's man
    board.b[7][7] = 13;   // h8: bits 1, 4 and 8, Black's king
    board.b[0][0] = 4;    // a1: the man bit alone, empty
    board.b[4][0] = 8;    // e1: the king bit alone, empty
    board.b[6][6] = 3;    // g7: both colours, White's man
    board.b[1][7] = 1;    // b8: Black's colour alone, a man
    std::string meant(32, '.');
    int x, y;
    for (int i = 0; i < 32; ++i) {
        SquareOfIndex(i, x, y);
        if (x == 2 && y == 2) meant[i] = 'w';
        if (x == 7 && y == 7) meant[i] = 'B';
        if (x == 6 && y == 6) meant[i] = 'w';
        if (x == 1 && y == 7) meant[i] = 'b';
    }
    meant += 'w';
    ASSERT_EQ(plugin_.getmove(board.b, 2, 0.05, nullptr, nullptr, 0, 0, nullptr), 3);
    const std::string after = PositionOfArray(board, 'b');
    ASSERT_FALSE(after.empty()) << "only 0, 5, 6, 9 and 10 are written";
    EXPECT_TRUE(IsSuccessor(b.rules, meant, after)) << meant << " -> " << after;
}

// Refused input: 0, and the array exactly as it was.
TEST_P(BoardArrayTest, RefusedInputLeavesTheBoard) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(BoardArray&)> change;
        double time;
    };
    auto putAt = [](int x, int y, int v) { return [=](BoardArray& a) { a.b[x][y] = v; }; };
    const Case cases[] = {
        {"code 16 on a dark square", putAt(3, 3, 16), 0.05},
        {"code -1", putAt(3, 3, -1), 0.05},
        {"code 1000", putAt(4, 4, 1000), 0.05},
        {"code INT_MIN", putAt(4, 4, INT_MIN), 0.05},
        {"13 white men", putAt(3, 3, 6), 0.05},   // d4 joins White's twelve
        {"13 black men", putAt(4, 4, 5), 0.05},   // e5 joins Black's twelve
        {"13 black pieces by odd codes", putAt(4, 4, 13), 0.05},
        {"a time that is not a number", [](BoardArray&) {}, nan},
        {"an infinite time", [](BoardArray&) {}, inf},
        {"minus infinity", [](BoardArray&) {}, -inf},
        {"no time", [](BoardArray&) {}, 0.0},
        {"a negative time", [](BoardArray&) {}, -1.0},
    };
    for (const Case& c : cases) {
        BoardArray board = ArrayOf(INITIAL_POSITION_STRING, 77);
        c.change(board);
        const BoardArray before = board;
        TextBuffer str;
        EXPECT_EQ(plugin_.getmove(board.b, 2, c.time, str.text, nullptr, 0, 0, nullptr), 0) << c.what;
        EXPECT_TRUE(board == before) << c.what;
        EXPECT_TRUE(str.TailUntouched()) << c.what;
    }
    EXPECT_EQ(plugin_.getmove(nullptr, 2, 0.05, nullptr, nullptr, 0, 0, nullptr), 0);
    // A light square is not read: whatever it holds, the move is made.
    BoardArray board = ArrayOf(INITIAL_POSITION_STRING, 12345);
    board.b[3][4] = -99;
    EXPECT_EQ(plugin_.getmove(board.b, 2, 0.05, nullptr, nullptr, 0, 0, nullptr), 3);
    EXPECT_EQ(board.b[3][4], -99);
}

// Without a move for the side to move: 0 and the array unchanged.
TEST_P(BoardArrayTest, NoMoveReturnsZero) {
    const std::string stuck = [] {
        // White's man a1 behind Black's men b2 and c3.
        std::string s(32, '.');
        s[28] = 'w';  // a1
        s[24] = 'b';  // b2
        s[21] = 'b';  // c3
        return s + "w";
    }();
    const std::string noWhite = std::string("bb") + std::string(30, '.') + "w";
    for (const std::string& position : {stuck, noWhite}) {
        ASSERT_TRUE(garef::Moves(GetParam().rules, position).empty()) << position;
        BoardArray board = ArrayOf(position, 77);
        const BoardArray before = board;
        EXPECT_EQ(plugin_.getmove(board.b, 2, 0.05, nullptr, nullptr, 0, 0, nullptr), 0) << position;
        EXPECT_TRUE(board == before) << position;
    }
}

// Each build plays its own rules: a White man on d4 beside a Black man on c3
// takes it backwards in Russian draughts only.
TEST_P(BoardArrayTest, EachBuildPlaysItsRules) {
    const Build& b = GetParam();
    std::string position(32, '.');
    int x, y;
    for (int i = 0; i < 32; ++i) {
        SquareOfIndex(i, x, y);
        if (x == 3 && y == 3) position[i] = 'w';  // d4
        if (x == 2 && y == 2) position[i] = 'b';  // c3
        if (x == 7 && y == 7) position[i] = 'b';  // h8
    }
    position += 'w';
    BoardArray board = ArrayOf(position);
    ASSERT_EQ(plugin_.getmove(board.b, 2, 0.05, nullptr, nullptr, 0, 0, nullptr), 3);
    EXPECT_TRUE(IsSuccessor(b.rules, position, PositionOfArray(board, 'b')));
    if (b.rules == garef::Rules::Russian) {
        EXPECT_EQ(board.b[1][1], 6) << "d4:c3:b2";
        EXPECT_EQ(board.b[2][2], 0);
    } else {
        EXPECT_EQ(board.b[2][2], 5) << "no backward capture";
    }
}

// The caller's text buffer serves only while getmove runs: later searches
// through the engine interface do not write into it.
TEST_P(BoardArrayTest, ReportBufferIsNotKept) {
    TextBuffer str;
    BoardArray board = ArrayOf(INITIAL_POSITION_STRING);
    ASSERT_EQ(plugin_.getmove(board.b, 2, 0.05, str.text, nullptr, 0, 0, nullptr), 3);
    if (GetParam().rules == garef::Rules::Russian) {
        // The Russian give-away build reports to standard output only.
        EXPECT_STREQ(str.text, "initializing...");
    } else {
        EXPECT_NE(std::string(str.text).find("KNodes/sec"), std::string::npos) << str.text;
    }
    memset(str.text, 'Q', sizeof str.text);
    plugin_.Initialization(nullptr, 1);
    plugin_.NewGame();
    plugin_.SetTime(300, 300);
    ASSERT_NE(plugin_.Think(), nullptr);
    for (char c : str.text) ASSERT_EQ(c, 'Q');
}

// ---- Whole games --------------------------------------------------------------------------

// A game through getmove alone, each call with the whole position, to its
// end (English checkers: for 100 plies); every move is checked with the
// reference rules.
TEST_P(BoardArrayTest, GameThroughGetmove) {
    const Build& b = GetParam();
    std::string position = INITIAL_POSITION_STRING;
    int ply = 0;
    const int plies = b.giveaway ? 300 : 100;
    for (; ply < plies; ++ply) {
        const bool white = position[32] == 'w';
        BoardArray board = ArrayOf(position);
        const BoardArray before = board;
        const int r = plugin_.getmove(board.b, white ? 2 : 1, 0.01, nullptr, nullptr, 0, 0, nullptr);
        if (garef::Moves(b.rules, position).empty()) {
            EXPECT_EQ(r, 0) << position;
            EXPECT_TRUE(board == before);
            break;
        }
        ASSERT_EQ(r, 3) << position;
        const std::string after = PositionOfArray(board, white ? 'b' : 'w');
        ASSERT_TRUE(IsSuccessor(b.rules, position, after)) << position << " -> " << after;
        position = after;
    }
    EXPECT_GT(ply, 10);
}

// Two private instances of the build play a game against each other through
// the engine interface in the host's call order;
// the referee is the reference rules. The database rule word and the
// learning file name are the build's.
TEST_P(BoardArrayTest, SelfPlayThroughTheEngineInterface) {
    const Build& b = GetParam();
    TempRunTree tree;
    ASSERT_TRUE(tree.Ok());
    fakedb::FakeTabelink database;
    fakedb::Init(database);
    Plugin white, black;
    ASSERT_TRUE(white.Load(b.file));
    ASSERT_TRUE(black.Load(b.file));
    for (Plugin* p : {&white, &black}) {
        p->Initialization(nullptr, 4);
        EXPECT_STREQ(p->GetName(), b.name);
        p->EGDB(&database.object);
        p->SetupBoard(INITIAL_POSITION_STRING);
        p->SetTimeControl(1, 0);
    }
    ASSERT_EQ(database.loads.size(), 2u);
    EXPECT_EQ(database.loads[0], b.rule);
    plat::MessageBoxRecorder boxes;
    std::string position = INITIAL_POSITION_STRING;
    int ply = 0;
    // 100 plies of a give-away game (most end sooner), 30 of English
    // checkers, whose games the search tests play already. Whole games are
    // played through getmove above.
    const int plies = b.giveaway ? 100 : 30;
    for (; ply < plies; ++ply) {
        Plugin& mover = position[32] == 'w' ? white : black;
        Plugin& other = position[32] == 'w' ? black : white;
        mover.SetTime(100, 100);
        char* move = mover.Think();
        if (garef::Moves(b.rules, position).empty()) {
            EXPECT_EQ(move, nullptr);
            break;
        }
        ASSERT_NE(move, nullptr) << position;
        const std::string after = garef::After(b.rules, position, move);
        ASSERT_FALSE(after.empty()) << "illegal move " << move << " in " << position;
        position = after;
        other.MakeMove(move);
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text << " " << boxes.Boxes()[0].caption;
    white.OnExit();
    black.OnExit();
    EXPECT_TRUE(fs::exists(tree.Engines() / b.learning)) << b.learning;
}

// Each build opens its own book: with the three books side by side, each
// naming another first move, every build plays the move of its own book.
TEST_P(BoardArrayTest, ReadsItsOwnBook) {
    const Build& b = GetParam();
    TempRunTree tree;
    ASSERT_TRUE(tree.Ok());
    struct Book {
        const char* file;
        const char* move;
    };
    const Book books[] = {{"Vorantex Checkers.bk", "a3b4"},
                          {"Vorantex Losers.bk", "c3d4"},
                          {"Vorantex Checkers Losers.bk", "g3h4"}};
    const vxtest::ReferenceKeys keys;
    const char* expected = nullptr;
    for (const Book& book : books) {
        const std::string after = garef::After(b.rules, INITIAL_POSITION_STRING, book.move);
        ASSERT_FALSE(after.empty());
        const uint64_t key = keys.KeyOf(after);
        uint8_t record[16] = {};
        for (int i = 0; i < 8; ++i) record[i] = static_cast<uint8_t>(key >> (8 * i));
        record[8] = 100;  // weight 100, little-endian
        std::ofstream out(tree.Engines() / book.file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(record), sizeof record);
        if (strcmp(book.file, b.book) == 0) expected = book.move;
    }
    ASSERT_NE(expected, nullptr);
    Plugin e;
    ASSERT_TRUE(e.Load(b.file));
    e.Initialization(nullptr, 1);
    e.NewGame();
    e.SetTime(1000, 1000);
    char* move = e.Think();
    ASSERT_NE(move, nullptr);
    EXPECT_STREQ(move, expected);
    e.OnExit();
}

INSTANTIATE_TEST_SUITE_P(Vorantex, BoardArrayTest, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
