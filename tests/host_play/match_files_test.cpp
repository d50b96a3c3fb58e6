// The match's files: tag lines of games.pdn, the openings file fly.dat, the
// resume scan, and the openings file and move sound that ship in the run
// tree's working folder.
#include <sstream>

#include "host_board_test_util.h"
#include "pdn_replay.h"
#include "play_fixture.h"

using namespace play_test;

namespace {

// ---- ReadPdnTag ------------------------------------------------------------------------

struct TagCase {
    const char* line;  // one line as it stands in the file, line break included
    const char* name;
    const char* value;
};

class ReadPdnTagTest : public ::testing::TestWithParam<TagCase> {};

// Reads exactly one tag from a stream that holds only the case's line. A malformed line yields the
// name "IncorrectTag" with an empty value, and an exhausted stream yields "ErrorReadTag". The line
// is streamed into the failure message so a failing case can be recognised.
TEST_P(ReadPdnTagTest, ParsesOneLine) {
    const TagCase& c = GetParam();
    std::istringstream in(c.line);
    PdnTag tag = ReadPdnTag(in);
    EXPECT_STREQ(tag.name, c.name) << c.line;
    EXPECT_STREQ(tag.value, c.value) << c.line;
}

// 127 characters are the most a name or value may hold: the case built from kLine127 expects both
// fields back whole. With 128 characters the whole line must come back as IncorrectTag rather than
// be cut short.
const std::string kLongName(127, 'n');
const std::string kTooLongName(128, 'n');
const std::string kLongValue(127, 'v');
const std::string kTooLongValue(128, 'v');
const std::string kLine127 = "[" + kLongName + " \"" + kLongValue + "\"]\n";
const std::string kLine128Name = "[" + kTooLongName + " \"x\"]\n";
const std::string kLine128Value = "[Name \"" + kTooLongValue + "\"]\n";

// The c_str() pointers of the k-strings stay valid because those strings are namespace-scope
// objects defined earlier in this file. They are therefore constructed before this list is built
// and outlive every test run.
INSTANTIATE_TEST_SUITE_P(
    TagForms, ReadPdnTagTest,
    ::testing::Values(
        TagCase{"[Event \"Match\"]\n", "Event", "Match"},
        TagCase{"   \t[Event \"Match\"]\n", "Event", "Match"},               // blanks before the bracket
        TagCase{"[Event \t  \"Match\"]\n", "Event", "Match"},                // blanks before the value
        TagCase{"[Event \"Match\"  \t]\n", "Event", "Match"},                // blanks before the closing bracket
        TagCase{"[Event \"Match\"] anything [else]\n", "Event", "Match"},    // the rest is ignored
        TagCase{"[White \"Two words  here\"]\n", "White", "Two words  here"}, // blanks in the value
        TagCase{"[Site \"\"]\n", "Site", ""},                                 // an empty value
        TagCase{"[Event \"Match\"]\r\n", "Event", "Match"},                   // a CRLF line
        TagCase{"[Event\t\"Match\"]\n", "Event", "Match"},                    // a tab separates too
        TagCase{"[Event\"Match\"]\n", "IncorrectTag", ""},                    // no blank before the quote
        TagCase{"Event \"Match\"]\n", "IncorrectTag", ""},                    // no opening bracket
        TagCase{"[Event \"Match]\n", "IncorrectTag", ""},                     // no closing quote
        TagCase{"[Event \"Match\"\n", "IncorrectTag", ""},                    // no closing bracket
        TagCase{"[Event \"Match\" x]\n", "IncorrectTag", ""},                 // something before it
        TagCase{"[Event Match]\n", "IncorrectTag", ""},                       // an unquoted value
        TagCase{"[Event\n", "IncorrectTag", ""},                              // the line ends in the name
        TagCase{"\n", "IncorrectTag", ""},                                    // an empty line
        TagCase{"1. c3-d4 f6-g5 *\n", "IncorrectTag", ""},                    // a move line
        TagCase{"[Result \"1-0\"]", "Result", "1-0"},                         // a last line without a break
        TagCase{"", "ErrorReadTag", ""},                                      // nothing left
        TagCase{kLine127.c_str(), kLongName.c_str(), kLongValue.c_str()},     // fields filled to the last byte
        TagCase{kLine128Name.c_str(), "IncorrectTag", ""},                    // a name too long for its field
        TagCase{kLine128Value.c_str(), "IncorrectTag", ""}));                 // a value too long for its field

// The 20,000-character value exceeds the longest line the reader accepts. The rest of that line
// must be discarded, so the next call starts at "[White". If leftovers were kept, they would
// surface as further IncorrectTag results before White. The third call shows nothing remains.
TEST(ReadPdnTag, AnOverlongLineIsPassedOverAndTheScanGoesOn) {
    std::string text = "[Event \"" + std::string(20000, 'x') + "\"]\n[White \"A\"]\n";
    std::istringstream in(text);
    EXPECT_STREQ(ReadPdnTag(in).name, "IncorrectTag");
    PdnTag tag = ReadPdnTag(in);
    EXPECT_STREQ(tag.name, "White");
    EXPECT_STREQ(tag.value, "A");
    EXPECT_STREQ(ReadPdnTag(in).name, "ErrorReadTag");
}

TEST(ReadPdnTag, ALineOfExactlyTheLongestLengthIsParsed) {
    // 16,383 characters: the value pads the line to the limit.
    std::string head = "[Event \"Match\"]";
    // The blanks go after the closing bracket, where the rest of a line is ignored, so only the
    // line's length decides the outcome.
    std::string line = head + std::string(kMaxPdnLineLength - head.size(), ' ');
    ASSERT_EQ(line.size(), static_cast<size_t>(kMaxPdnLineLength));
    // The first line is exactly kMaxPdnLineLength long. The second has one more blank before its
    // break. The final ErrorReadTag shows the refused longer line was consumed whole, break
    // included.
    std::istringstream in(line + "\n" + line + " \n");
    EXPECT_STREQ(ReadPdnTag(in).name, "Event");
    EXPECT_STREQ(ReadPdnTag(in).name, "IncorrectTag");  // one character more
    EXPECT_STREQ(ReadPdnTag(in).name, "ErrorReadTag");
}

// The empty line and the move line each cost one call that returns IncorrectTag. The last line has
// no break and is still parsed. Reading past the end keeps returning ErrorReadTag rather than
// failing once.
TEST(ReadPdnTag, ReadsEveryLineOfAFileInTurn) {
    std::istringstream in("[Event \"Match\"]\n\n1. c3-d4 *\n[FEN \"W:W21:B1\"]");
    EXPECT_STREQ(ReadPdnTag(in).name, "Event");
    EXPECT_STREQ(ReadPdnTag(in).name, "IncorrectTag");
    EXPECT_STREQ(ReadPdnTag(in).name, "IncorrectTag");
    PdnTag fen = ReadPdnTag(in);
    EXPECT_STREQ(fen.name, "FEN");
    EXPECT_STREQ(fen.value, "W:W21:B1");
    EXPECT_STREQ(ReadPdnTag(in).name, "ErrorReadTag");
    EXPECT_STREQ(ReadPdnTag(in).name, "ErrorReadTag");
}

// ---- LoadOpenings ------------------------------------------------------------------------

const char kInitial[] = "bbbbbbbbbbbb........wwwwwwwwwwwww";

// Copies the i-th loaded position into a std::string, so EXPECT_EQ compares text rather than
// pointers.
std::string Opening(int i) { return OpeningTable.position[i]; }

// Converts a position string with the host's own PositionStringToFen. This lets the fen column be
// checked against the position column it was derived from.
std::string FenOf(const std::string& position) {
    char fen[kFenTextSize];
    PositionStringToFen(position.c_str(), fen);
    return fen;
}

using LoadOpeningsTest = PlayTest;

// Four kinds of fly.dat line: moves played from the initial position, an empty line standing for
// the initial position itself, a position line taken verbatim, and a move line whose third token
// is a capture. In the expected position, White's d4 man has gone over e5 to f6.
TEST_F(LoadOpeningsTest, ReadsMoveLinesPositionLinesAndEmptyLines) {
    std::string position = hbt::PositionFromNames("B:Wc3,Ke1:Bd6,Kh8");
    // CRLF endings, and a last line without a line break.
    WriteFile("fly.dat", "c3d4 f6e5\r\n\r\n" + position + "\r\nc3d4 f6e5 d:f6");
    // Only one opening table exists. LoadOpenings fills position, fen and the usable and played
    // flags side by side for each index.
    LoadOpenings();
    ASSERT_EQ(OpeningTable.count, 4);
    EXPECT_EQ(Opening(0), hbt::PositionFromNames(
                              "W:Wa1,c1,e1,g1,b2,d2,f2,h2,a3,e3,g3,d4:Bb8,d8,f8,h8,a7,c7,e7,g7,b6,d6,h6,e5"));
    EXPECT_EQ(Opening(1), kInitial);
    EXPECT_EQ(Opening(2), position);
    EXPECT_EQ(Opening(3), hbt::PositionFromNames(
                              "B:Wa1,c1,e1,g1,b2,d2,f2,h2,a3,e3,g3,f6:Bb8,d8,f8,h8,a7,c7,e7,g7,b6,d6,h6"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(OpeningTable.fen[i], FenOf(Opening(i))) << i;
        EXPECT_TRUE(OpeningTable.usable[i]);
        EXPECT_FALSE(OpeningTable.playedFirstWhite[i]);
        EXPECT_FALSE(OpeningTable.playedSecondWhite[i]);
    }
    // No message box appears, so every line above was accepted without complaint.
    EXPECT_TRUE(Boxes().empty());
}

// 2049 two-ply lines are written, but the table stops at 2048 and the last line is not stored.
TEST_F(LoadOpeningsTest, TakesAtMost2048Openings) {
    std::string text;
    for (int i = 0; i < 2049; ++i) text += (i % 2 ? "a3b4\n" : "c3d4\n");
    WriteFile("fly.dat", text);
    LoadOpenings();
    EXPECT_EQ(OpeningTable.count, 2048);
}

// The count is preset to 7 to show that LoadOpenings resets it even when no fly.dat has been
// written yet. An empty file likewise gives zero openings, and neither case shows a box.
TEST_F(LoadOpeningsTest, AMissingOrEmptyFileGivesNoOpenings) {
    OpeningTable.count = 7;
    LoadOpenings();
    EXPECT_EQ(OpeningTable.count, 0);
    WriteFile("fly.dat", "");
    LoadOpenings();
    EXPECT_EQ(OpeningTable.count, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoadOpeningsTest, LinesWithoutAPlayablePositionKeepTheirNumberAndAreNeverPlayed) {
    std::string tooLongPosition = std::string(kInitial) + std::string(40, '.');  // 73 characters
    std::string overlongLine(2000, ' ');                                       // 2,000 blanks
    std::string noMove = hbt::PositionFromNames("W:Wa1:Bb2,c3");                // White is stuck
    // The std::string(const char*, count) constructor takes the first 32 characters, the squares,
    // and 'x' replaces the side character.
    std::string wrongSide = std::string(kInitial, 32) + "x";                    // no side to move
    WriteFile("fly.dat", "c3d4\n" + tooLongPosition + "\n" + overlongLine + "\n" + noMove + "\n" + wrongSide +
                             "\ne3f4\n");
    LoadOpenings();
    ASSERT_EQ(OpeningTable.count, 6);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(OpeningTable.usable[i]) << i;
        EXPECT_TRUE(OpeningTable.playedFirstWhite[i]) << i;
        EXPECT_TRUE(OpeningTable.playedSecondWhite[i]) << i;
        EXPECT_STREQ(OpeningTable.fen[i], "") << i;
        EXPECT_LT(strlen(OpeningTable.position[i]), static_cast<size_t>(kOpeningPositionSize));
    }
    EXPECT_TRUE(OpeningTable.usable[0]);
    EXPECT_TRUE(OpeningTable.usable[5]);
    // e3f4 from the initial position: White's e3 man stands on f4 and Black is to move.
    EXPECT_EQ(Opening(5), hbt::PositionFromNames(
                              "B:Wa1,c1,e1,g1,b2,d2,f2,h2,a3,c3,g3,f4:Bb8,d8,f8,h8,a7,c7,e7,g7,b6,d6,f6,h6"));
    // One box names the first line that is not used and how many there are.
    std::vector<plat::MessageBoxRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Line 2 of fly.dat"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("too long"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("4 lines"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Error");
}

// The unknown token x:y9 is reported in its own box, with the fixed text as message and the token
// as caption. The tokens after it are still played, so the opening equals the plain c3d4 f6e5
// position and stays usable.
TEST_F(LoadOpeningsTest, AnUnplayableTokenIsReportedAndTheRestOfTheLineIsPlayed) {
    WriteFile("fly.dat", "c3d4 x:y9 f6e5\n");
    LoadOpenings();
    ASSERT_EQ(OpeningTable.count, 1);
    EXPECT_TRUE(OpeningTable.usable[0]);
    EXPECT_EQ(Opening(0), hbt::PositionFromNames(
                              "W:Wa1,c1,e1,g1,b2,d2,f2,h2,a3,e3,g3,d4:Bb8,d8,f8,h8,a7,c7,e7,g7,b6,d6,h6,e5"));
    std::vector<plat::MessageBoxRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No such move found");
    EXPECT_EQ(boxes[0].caption, "x:y9");
}

// ---- ResumeMatchFromPdn -----------------------------------------------------------------

// Two engine slots that carry only display names, standing in for the
// match's loaded engines.
class ResumeTest : public PlayTest {
protected:
    // Every resume test starts with two differently named engines; the self-match tests rename
    // them through SetNames.
    void SetUp() override {
        PlayTest::SetUp();
        SetNames("Alpha", "Beta");
    }
    // MatchState holds raw pointers into these slots, not ownership. The slots are released here,
    // before the base fixture's teardown.
    void TearDown() override {
        first_.reset();
        second_.reset();
        PlayTest::TearDown();
    }

    // The slots are replaced by fresh ones. snprintf keeps each name within its field. MatchState
    // takes the raw pointers and the slots' serial values, while first_ and second_ keep
    // ownership. Only the name and the loaded flag are filled, which is all the resume scan is
    // given to compare.
    void SetNames(const char* first, const char* second) {
        first_ = std::make_unique<EngineSlot>();
        second_ = std::make_unique<EngineSlot>();
        snprintf(first_->name, sizeof first_->name, "%s", first);
        snprintf(second_->name, sizeof second_->name, "%s", second);
        first_->loaded = 1;
        second_->loaded = 1;
        MatchState.first = first_.get();
        MatchState.firstSerial = first_->serial;
        MatchState.second = second_.get();
        MatchState.secondSerial = second_->serial;
    }

    // Three openings: the initial position and two after two plies.
    void WriteOpenings(const std::string& text = "\nc3d4 f6e5\na3b4 b6a5\n") {
        // The default text's leading empty line makes opening 0 the initial position. LoadOpenings
        // must run first, because ResumeMatchFromPdn matches each game's FEN tag against
        // OpeningTable.fen.
        WriteFile("fly.dat", text);
        LoadOpenings();
    }

    // round empty: no "Round" tag.
    static std::string Game(const std::string& white, const std::string& black, const std::string& result,
                            const std::string& fen, const std::string& timeControl = "300",
                            const std::string& round = "1.1") {
        // One game in the shape a match writes: its tags one per line, a blank line, a one-move
        // line ending in the result, and a blank line. An empty fen leaves out the FEN tag, which
        // makes the game incomplete. An empty round leaves out the Round tag.
        std::string text = "[Event \"Match\"]\n[Site \"?\"]\n[Date \"2024.3.9\"]\n";
        if (!round.empty()) text += "[Round \"" + round + "\"]\n";
        text += "[White \"" + white + "\"]\n[Black \"" + black + "\"]\n[Result \"" + result + "\"]\n";
        text += "[TimeControl \"" + timeControl + "\"]\n";
        if (!fen.empty()) text += "[FEN \"" + fen + "\"]\n";
        text += "\n1. c3-d4 " + result + "\n\n";
        return text;
    }

    // The FEN text LoadOpenings stored for that opening. A game's FEN tag must equal it character
    // for character.
    static std::string Fen(int opening) { return OpeningTable.fen[opening]; }

    void ExpectScore(int wins, int losses, int draws) {
        EXPECT_EQ(MatchScore.wins, wins);
        EXPECT_EQ(MatchScore.losses, losses);
        EXPECT_EQ(MatchScore.draws, draws);
    }

    // Packs each opening's two flags into one number: 1 for the game with the first engine White,
    // 2 for the swapped game, and 3 for both. For example, {3, 0, 0} means only opening 0 has both
    // games played.
    std::vector<int> Played() {
        std::vector<int> flags;
        for (int i = 0; i < OpeningTable.count; ++i)
            flags.push_back(OpeningTable.playedFirstWhite[i] * 1 + OpeningTable.playedSecondWhite[i] * 2);
        return flags;
    }

    std::unique_ptr<EngineSlot> first_;
    std::unique_ptr<EngineSlot> second_;
};

TEST_F(ResumeTest, BothGamesOfTheFirstOpeningAreCountedAndMarked) {
    WriteOpenings();
    WriteFile("games.pdn", Game("Alpha", "Beta", "1-0", Fen(0)) + Game("Beta", "Alpha", "1/2-1/2", Fen(0)));
    // The preset 5-5-5 score shows that ResumeMatchFromPdn recounts from zero. Alpha as White wins
    // 1-0, and Beta as White draws, so opening 0 gets 1 + 2 = 3.
    MatchScore = MatchScoreCounts{5, 5, 5};
    ResumeMatchFromPdn();
    ExpectScore(1, 0, 1);
    EXPECT_EQ(Played(), (std::vector<int>{3, 0, 0}));
}

TEST_F(ResumeTest, ResultsCountFromTheFirstEnginesSide) {
    struct Case {
        const char* result;
        bool firstWhite;
        int wins, losses, draws;
    };
    // 2-0 and 0-2 count like 1-0 and 0-1, and 1-1 counts as a draw. "*", "3-0" and "1/2-1/2x"
    // count as nothing and leave the opening unmarked.
    const Case cases[] = {
        {"1-0", true, 1, 0, 0},     {"2-0", true, 1, 0, 0},     {"0-1", true, 0, 1, 0},
        {"0-2", true, 0, 1, 0},     {"1/2-1/2", true, 0, 0, 1}, {"1-1", true, 0, 0, 1},
        {"1-0", false, 0, 1, 0},    {"2-0", false, 0, 1, 0},    {"0-1", false, 1, 0, 0},
        {"0-2", false, 1, 0, 0},    {"1-1", false, 0, 0, 1},    {"*", true, 0, 0, 0},
        {"3-0", true, 0, 0, 0},     {"1/2-1/2x", true, 0, 0, 0},  // longer than the field: not cut to a draw
    };
    WriteOpenings();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.result) + (c.firstWhite ? " first white" : " second white"));
        WriteFile("games.pdn", c.firstWhite ? Game("Alpha", "Beta", c.result, Fen(1))
                                            : Game("Beta", "Alpha", c.result, Fen(1)));
        // Each case rewrites games.pdn and rescans. The scan clears the score and the flags first,
        // so each expectation stands alone.
        ResumeMatchFromPdn();
        ExpectScore(c.wins, c.losses, c.draws);
        bool counted = c.wins + c.losses + c.draws > 0;
        // A counted game marks 1 when the first engine was White and 2 otherwise. For example,
        // "0-1" with Beta as White is a win for Alpha and marks 2 on opening 1.
        int flag = counted ? (c.firstWhite ? 1 : 2) : 0;
        EXPECT_EQ(Played(), (std::vector<int>{0, flag, 0}));
    }
}

// Only games whose TimeControl tag matches the current settings count. At the defaults that is
// "300". Each pass forgets the games counted in the previous one.
TEST_F(ResumeTest, OnlyGamesOfTheCurrentTimeControlAreResumed) {
    WriteOpenings();
    std::string games = Game("Alpha", "Beta", "1-0", Fen(0), "300") + Game("Alpha", "Beta", "0-1", Fen(1), "300+2") +
                        Game("Alpha", "Beta", "1-0", Fen(2), "360");
    WriteFile("games.pdn", games);
    ResumeMatchFromPdn();
    ExpectScore(1, 0, 0);
    EXPECT_EQ(Played(), (std::vector<int>{1, 0, 0}));

    // 2,500 ms is written in whole seconds as "+2". Only the 300+2 game counts: Alpha as White
    // loses it, giving one loss and flag 1 on opening 1.
    IncrementMs = 2500;  // whole seconds: 300+2
    ResumeMatchFromPdn();
    ExpectScore(0, 1, 0);
    EXPECT_EQ(Played(), (std::vector<int>{0, 1, 0}));

    // A 6-minute base gives "360" with no increment part, so only the third game, a win on opening
    // 2, counts.
    BaseTimeMinutes = 6;
    IncrementMs = 0;
    ResumeMatchFromPdn();
    ExpectScore(1, 0, 0);
    EXPECT_EQ(Played(), (std::vector<int>{0, 0, 1}));
}

// None of these counts: a name differing in case, a trailing blank in a name, an unknown engine, a
// FEN with one extra character, a game without a FEN tag, and a White value that begins like a tag
// line.
TEST_F(ResumeTest, NamesAndPositionsMustMatchExactly) {
    WriteOpenings();
    std::string games = Game("alpha", "Beta", "1-0", Fen(0)) + Game("Alpha", "Beta ", "1-0", Fen(0)) +
                        Game("Alpha", "Gamma", "1-0", Fen(0)) + Game("Alpha", "Beta", "1-0", Fen(0) + ",") +
                        Game("Alpha", "Beta", "1-0", "") + Game("[Event", "Beta", "1-0", Fen(0));
    WriteFile("games.pdn", games);
    ResumeMatchFromPdn();
    ExpectScore(0, 0, 0);
    EXPECT_EQ(Played(), (std::vector<int>{0, 0, 0}));
}

// Openings 0 and 2 have the same FEN, and a game is matched to the first of them. Both games
// count, one win and one loss, but both mark opening 0. Opening 2 stays unplayed.
TEST_F(ResumeTest, OfTwoOpeningsWithTheSamePositionOnlyTheFirstIsMarked) {
    WriteOpenings("c3d4 f6e5\na3b4\nc3d4 f6e5\n");
    ASSERT_EQ(Fen(0), Fen(2));
    WriteFile("games.pdn", Game("Alpha", "Beta", "1-0", Fen(2)) + Game("Alpha", "Beta", "0-1", Fen(2)));
    ResumeMatchFromPdn();
    ExpectScore(1, 1, 0);
    EXPECT_EQ(Played(), (std::vector<int>{1, 0, 0}));
}

// An engine against itself (equal display names): every game fits both
// colour orders by its names, so its "Round" colour digit says which order it
// was; it counts once from the first engine's side and marks that order only.
// Between two engines the names alone decide, whatever the "Round" says.
TEST_F(ResumeTest, AnEngineAgainstItselfCountsEachGameOnceByItsRound) {
    struct Game_ {
        const char* white;
        const char* black;
        const char* result;
        int opening;
        const char* round;  // "": no Round tag
    };
    // Worked example, "results as they come". 1.1 with 0-1 is a loss with the first engine White.
    // 1.2 with 0-2 is a win with it Black. 2.1 is a draw. 3.1 with 2-0 is a win. That gives 2-1-1
    // and flags {3, 1, 1}.
    struct Case {
        const char* what;
        const char* second;  // the first engine is "Alpha"
        std::vector<Game_> games;
        int wins, losses, draws;
        std::vector<int> played;
    } const cases[] = {
        {"both games of one opening", "Alpha",
         {{"Alpha", "Alpha", "1-0", 0, "1.1"}, {"Alpha", "Alpha", "1-0", 0, "1.2"}}, 1, 1, 0, {3, 0, 0}},
        {"four games of two openings", "Alpha",
         {{"Alpha", "Alpha", "1-0", 0, "1.1"},
          {"Alpha", "Alpha", "1-0", 0, "1.2"},
          {"Alpha", "Alpha", "0-1", 1, "2.1"},
          {"Alpha", "Alpha", "0-1", 1, "2.2"}},
         2, 2, 0, {3, 3, 0}},
        {"results as they come", "Alpha",
         {{"Alpha", "Alpha", "0-1", 0, "1.1"},
          {"Alpha", "Alpha", "0-2", 0, "1.2"},
          {"Alpha", "Alpha", "1/2-1/2", 1, "2.1"},
          {"Alpha", "Alpha", "2-0", 2, "3.1"}},
         2, 1, 1, {3, 1, 1}},
        {"only the swapped game played", "Alpha", {{"Alpha", "Alpha", "1-0", 1, "2.2"}}, 0, 1, 0, {0, 2, 0}},
        {"no colour digit to go by", "Alpha",
         {{"Alpha", "Alpha", "1-0", 0, ""},
          {"Alpha", "Alpha", "1-0", 0, "?"},
          {"Alpha", "Alpha", "1-0", 0, "1.3"},
          {"Alpha", "Alpha", "1-0", 0, "1."},
          {"Alpha", "Alpha", "1-0", 0, "1.12"}},
         0, 0, 0, {0, 0, 0}},
        {"another engine's game", "Alpha", {{"Alpha", "Beta", "1-0", 0, "1.1"}}, 0, 0, 0, {0, 0, 0}},
        {"two engines: the names decide", "Beta",
         {{"Alpha", "Beta", "1-0", 0, "1.2"}, {"Beta", "Alpha", "1-0", 1, "2.1"}, {"Beta", "Alpha", "0-1", 2, ""}},
         2, 1, 0, {1, 2, 2}},
    };
    // The openings are loaded once. Each case sets fresh names and rewrites games.pdn, and the
    // scan starts from zero each time.
    WriteOpenings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetNames("Alpha", c.second);
        std::string file;
        for (const Game_& g : c.games) file += Game(g.white, g.black, g.result, Fen(g.opening), "300", g.round);
        WriteFile("games.pdn", file);
        ResumeMatchFromPdn();
        ExpectScore(c.wins, c.losses, c.draws);
        EXPECT_EQ(Played(), c.played);
    }
}

// The "Round" of a game of an engine against itself is found wherever it
// stands among the game's tags, and never taken from the next game.
TEST_F(ResumeTest, TheRoundOfASelfMatchGameIsReadWhereverItStands) {
    // The first game's Round stands after its FEN, and as 1.2 its 1-0 is Alpha's loss, flag 2 on
    // opening 0. The second game has no Round and must not borrow 3.1 from the third, so opening 1
    // stays 0. The third, 3.1 with 0-1, is a loss marking 1 on opening 2.
    SetNames("Alpha", "Alpha");
    WriteOpenings();
    const std::string roundLast = "[Event \"Match\"]\n[White \"Alpha\"]\n[Black \"Alpha\"]\n[Result \"1-0\"]\n"
                                  "[TimeControl \"300\"]\n[FEN \"" + Fen(0) + "\"]\n[Round \"1.2\"]\n\n1. c3-d4 1-0\n\n";
    const std::string noRound = "[Event \"Match\"]\n[White \"Alpha\"]\n[Black \"Alpha\"]\n[Result \"1-0\"]\n"
                                "[TimeControl \"300\"]\n[FEN \"" + Fen(1) + "\"]\n\n1. c3-d4 1-0\n\n";
    WriteFile("games.pdn", roundLast + noRound + Game("Alpha", "Alpha", "0-1", Fen(2), "300", "3.1"));
    ResumeMatchFromPdn();
    ExpectScore(0, 2, 0);
    EXPECT_EQ(Played(), (std::vector<int>{2, 0, 1}));
}

TEST_F(ResumeTest, AGameWithIncompleteTagsTakesNoneFromTheNextGame) {
    WriteOpenings();
    // The first game lacks its FEN tag; the second (cut off) has only its
    // Event and FEN tags. Neither is complete, so neither counts.
    std::string games = Game("Alpha", "Beta", "1-0", "") + "[Event \"Match\"]\n[FEN \"" + Fen(0) + "\"]\n";
    WriteFile("games.pdn", games);
    ResumeMatchFromPdn();
    ExpectScore(0, 0, 0);
    EXPECT_EQ(Played(), (std::vector<int>{0, 0, 0}));

    // An incomplete game followed by a complete one: the complete one counts.
    WriteFile("games.pdn", Game("Alpha", "Beta", "1-0", "") + Game("Beta", "Alpha", "1-0", Fen(2)));
    ResumeMatchFromPdn();
    ExpectScore(0, 1, 0);
    EXPECT_EQ(Played(), (std::vector<int>{0, 0, 2}));
}

TEST_F(ResumeTest, OverlongLinesAndAMissingLastLineBreakLoseNoGame) {
    WriteOpenings();
    // A 30,000-character comment line between the games must be passed over without swallowing the
    // next game's tags.
    std::string games = Game("Alpha", "Beta", "1-0", Fen(0)) + "{" + std::string(30000, 'c') + "}\n" +
                        Game("Beta", "Alpha", "1-0", Fen(0));
    // The last game ends with its FEN tag, without a line break.
    std::string last = Game("Alpha", "Beta", "1/2-1/2", Fen(1));
    // Cutting at the blank line before the moves leaves the FEN tag as the file's last line, with
    // no break. This draw still counts, marking 1 on opening 1.
    last = last.substr(0, last.find("\n\n1."));
    WriteFile("games.pdn", games + last);
    ResumeMatchFromPdn();
    ExpectScore(1, 1, 1);
    EXPECT_EQ(Played(), (std::vector<int>{3, 1, 0}));
}

TEST_F(ResumeTest, CrlfGameFilesAreRead) {
    WriteOpenings();
    std::string games = Game("Alpha", "Beta", "0-1", Fen(2));
    std::string crlf;
    // Every line break becomes CRLF, so each tag line ends in a carriage return the scan must
    // tolerate.
    for (char c : games) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteFile("games.pdn", crlf);
    ResumeMatchFromPdn();
    ExpectScore(0, 1, 0);
    EXPECT_EQ(Played(), (std::vector<int>{0, 0, 1}));
}

TEST_F(ResumeTest, WithoutAGameFileNothingIsResumed) {
    WriteOpenings();
    // A preset score and a preset flag are cleared even though no games.pdn exists, so a resume
    // always starts from zero.
    MatchScore = MatchScoreCounts{1, 2, 3};
    OpeningTable.playedFirstWhite[0] = 1;
    ResumeMatchFromPdn();
    ExpectScore(0, 0, 0);
    EXPECT_EQ(Played(), (std::vector<int>{0, 0, 0}));
}

TEST_F(ResumeTest, OpeningsThatCannotBePlayedStayMarked) {
    // The 35-character middle line cannot be played. LoadOpenings marks it 3, and the scan keeps
    // that mark. Opening 2 repeats opening 0's position, so the game marks only opening 0.
    WriteOpenings("c3d4\n" + std::string(kInitial) + "xx\nc3d4\n");
    ASSERT_EQ(OpeningTable.count, 3);
    WriteFile("games.pdn", Game("Alpha", "Beta", "1-0", Fen(0)));
    ResumeMatchFromPdn();
    ExpectScore(1, 0, 0);
    EXPECT_EQ(Played(), (std::vector<int>{1, 3, 0}));
}

// ---- The files that ship in the working folder ------------------------------------------

TEST_F(LoadOpeningsTest, TheShippedOpeningsAreEveryPositionAfterTwoPlies) {
    // The fly.dat shipped in the run tree is loaded as it stands, and it must load without a box.
    std::filesystem::copy_file(std::string(RUN_PROGRAM_DIR) + "/fly.dat", "fly.dat");
    LoadOpenings();
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(OpeningTable.count, 49);

    // The positions after two plies, by the test's own referee.
    pdn_replay::Position start;
    ASSERT_TRUE(pdn_replay::ParsePosition("", &start));
    std::set<std::string> expected;
    for (const auto& white : pdn_replay::LegalMoves(start)) {
        pdn_replay::Position afterWhite = pdn_replay::After(start, white);
        for (const auto& black : pdn_replay::LegalMoves(afterWhite)) {
            pdn_replay::Position p = pdn_replay::After(afterWhite, black);
            // Squares 1 to 32 are mapped to board coordinates and their characters are copied in
            // turn. The side to move goes last. This builds the same 33-character form that
            // OpeningTable.position holds.
            std::string text(33, '.');
            for (int n = 1; n <= 32; ++n) {
                pdn_replay::Square s = pdn_replay::FromNumber(n);
                text[n - 1] = p.sq[s.x][s.y];
            }
            text[32] = p.whiteToMove ? 'w' : 'b';
            expected.insert(text);
        }
    }
    std::set<std::string> loaded;
    for (int i = 0; i < OpeningTable.count; ++i) {
        EXPECT_TRUE(OpeningTable.usable[i]) << i;
        loaded.insert(Opening(i));
    }
    // Both sets have 49 members and are equal, so every position after two plies appears in the
    // file exactly once.
    EXPECT_EQ(loaded.size(), 49u);  // all distinct
    EXPECT_EQ(loaded, expected);

    // In the host's move order: White's moves from the a-file man on rank 3
    // onwards, Black's replies likewise.
    std::string text = ReadFile("fly.dat");
    // The file lists a3b4 b6a5 first.
    EXPECT_EQ(text.substr(0, text.find('\n')), "a3b4 b6a5");
}

// The test's own referee, which the match tests rely on, refuses what it
// must refuse.
TEST(Referee, JudgesSmallGames) {
    struct Case {
        const char* fen;
        const char* moves;
        const char* result;
        bool legal;
    };
    // Referee returns an empty string for a legal game whose result fits its final position, and
    // otherwise a message. Each case is built into a one-game text and must parse to exactly one
    // game.
    const Case cases[] = {
        {"W:W22:B18", "1. c3:e5", "1-0", true},                  // c3 takes d4
        {"W:W22:B18", "1. c3-b4", "*", false},                   // capture is compulsory
        {"W:W22:B18", "1. c3:e5", "1/2-1/2", false},             // the result does not fit
        {"W:W22:B18,4", "1. c3:e5", "1-0", false},               // Black still has a move
        {"W:W22:B18", "1. c3:e5 h8-g7", "1-0", false},           // the game was over
        {"W:W18:B22", "1. d4:b2", "1-0", true},                  // a man captures backwards
        {"W:W29:B25,18", "1. a1:c3", "1-0", false},              // the capture must go on
        {"W:W29:B25,18", "1. a1:e5", "1-0", true},               //   over d4 to e5
        {"W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12", "1. c3-d4 f6-e5 2. d4:f6 *", "*",
         false},                                                 // not over yet, and "*" is no result
        {"", "1. c3-d4 f6-e5 2. d4:f6", "1-0", false},
    };
    for (const Case& c : cases) {
        std::string text = std::string("[Event \"Match\"]\n[Result \"") + c.result + "\"]\n";
        if (*c.fen) text += std::string("[FEN \"") + c.fen + "\"]\n";
        text += std::string("\n") + c.moves + " " + c.result + "\n\n";
        std::vector<pdn_replay::Game> games = pdn_replay::ReadGames(text);
        ASSERT_EQ(games.size(), 1u);
        // On a failure, the referee's message is printed so the refused rule can be seen.
        EXPECT_EQ(pdn_replay::Referee(games[0]).empty(), c.legal) << c.fen << " " << c.moves << " "
                                                                 << pdn_replay::Referee(games[0]);
    }
}

TEST(ShippedFiles, TheMoveSoundIsAShortPcmWave) {
    std::string wave = ReadFile(std::string(RUN_PROGRAM_DIR) + "/move.wav");
    // The checks assume the canonical 44-byte header: a 16-byte fmt chunk at offset 12, with the
    // data chunk directly after it at 36.
    ASSERT_GE(wave.size(), 44u);
    // Bytes are cast through uint8_t before widening, so a byte above 127 does not sign-extend
    // into the upper bits.
    auto le16 = [&](size_t at) { return unsigned(uint8_t(wave[at])) | unsigned(uint8_t(wave[at + 1])) << 8; };
    auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(4), wave.size() - 8);
    EXPECT_EQ(wave.substr(8, 4), "WAVE");
    EXPECT_EQ(wave.substr(12, 4), "fmt ");
    EXPECT_EQ(le16(20), 1u);  // PCM
    unsigned channels = le16(22), rate = le32(24), bits = le16(34);
    EXPECT_EQ(channels, 1u);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(wave.substr(36, 4), "data");
    unsigned bytes = le32(40);
    ASSERT_EQ(bytes, wave.size() - 44);
    // Duration is data bytes divided by bytes per second. For example, 4,410 bytes of mono 16-bit
    // audio at 22,050 Hz last 0.1 s.
    double seconds = double(bytes) / (rate * channels * bits / 8);
    EXPECT_GT(seconds, 0.02);
    EXPECT_LT(seconds, 0.25);
    int loudest = 0;
    // Each little-endian sample is read as a signed 16-bit value. A peak above 8,000 shows the
    // sound is not near silence.
    for (size_t at = 44; at + 1 < wave.size(); at += 2) loudest = std::max(loudest, std::abs(int(int16_t(le16(at)))));
    EXPECT_GT(loudest, 8000);
}

}  // namespace
