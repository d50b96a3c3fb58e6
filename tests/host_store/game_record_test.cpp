// The game record with undo and redo, the game file games.pdn and the
// position file p1.pos.
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "game_context.h"
#include "game_record.h"
#include "highlight.h"
#include "platform.h"
#include "rules.h"
#include "settings.h"
#include "temp_folder.h"

namespace {

// The start position as a position string: 32 square characters followed by the side to move. The
// cases in PositionFileContents show that the 33rd character is the side, so 'w' here means White
// moves first.
const char* const kInitial = "bbbbbbbbbbbb........wwwwwwwwwwwww";

// Reads the board back as the host's position string, so tests can compare and store positions as
// plain strings.
std::string Position() {
    char text[kPositionStringSize];
    BoardToPositionString(text);
    return text;
}

// Board and piece lists agree: every piece is in its colour's list exactly
// once, its slot points at its entry, and the lists hold nothing else.
void ExpectListsMatchBoard() {
    int white = 0;
    int black = 0;
    // Every cell is checked, so a piece left on a square that no list knows about is also caught.
    for (int cell = 0; cell < kBoardCells; ++cell) {
        uint32_t flags = Board[cell].flags;
        // Cells that are not playable must hold exactly CellOff, never a piece or a stray bit.
        if (!IsPlayableCell(cell)) {
            EXPECT_EQ(flags, static_cast<uint32_t>(CellOff)) << "cell " << cell;
            continue;
        }
        if (flags & CellWhite) {
            ++white;
            // This is an ASSERT rather than an EXPECT, so a slot outside the white list returns
            // before the next line dereferences it.
            ASSERT_TRUE(Board[cell].slot >= WhitePieces && Board[cell].slot < WhitePiecesEnd) << cell;
            EXPECT_EQ(*Board[cell].slot, &Board[cell]);
        } else if (flags & CellBlack) {
            ++black;
            ASSERT_TRUE(Board[cell].slot >= BlackPieces && Board[cell].slot < BlackPiecesEnd) << cell;
            EXPECT_EQ(*Board[cell].slot, &Board[cell]);
        } else {
            // A playable cell with neither colour bit must be exactly CellEmpty, so leftover kind
            // bits are reported.
            EXPECT_EQ(flags, static_cast<uint32_t>(CellEmpty)) << "cell " << cell;
        }
    }
    // Each piece's slot points back at its own cell, and distinct cells give distinct entries. So
    // equal counts mean the lists hold no extra entries.
    EXPECT_EQ(WhitePieceCount(), white);
    EXPECT_EQ(BlackPieceCount(), black);
}

// Plays a move text through the host's own check, which records and makes it.
void Play(const char* text) {
    // Copies the text into a buffer of kFullMoveTextSize. snprintf cuts an over-long text to fit
    // rather than overrunning it.
    char buffer[kFullMoveTextSize];
    snprintf(buffer, sizeof buffer, "%s", text);
    // The ASSERT returns only from Play, with the move and the current position in the message.
    // The test then goes on.
    ASSERT_TRUE(ApplyEngineMoveText(buffer)) << text << " in " << Position();
}

// ---- Fixed context for the game file ------------------------------------------

PdnDate fixedDate{2008, 2, 6};
// The date source reads the global fixedDate on each call. A test can therefore change the date
// after SetUp; MatchGameFromASetUpPosition sets 2008.12.31 and the file shows it.
PdnDate FixedDate() { return fixedDate; }

GameFileContext fixedContext;
// Returns fixedContext by value on each call. Fields the tests set after SetUp, such as names and
// match mode, show up in the saved file.
GameFileContext FixedContext() { return fixedContext; }

// Runs in a TempFolderTest. EmptyGamesAreAppended expects the first save to give exactly one game,
// so each test starts without games.pdn.
class GameRecordTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // Resets both globals, because tests change them and the change would otherwise carry into
        // the next test.
        fixedDate = PdnDate{2008, 2, 6};
        fixedContext = GameFileContext{};
        SetPdnDateSource(FixedDate);
        SetGameFileContextSource(FixedContext);
        // Five minutes with no increment gives the TimeControl tag "300". With IncrementMs 2000 it
        // becomes "300+2".
        BaseTimeMinutes = 5;
        IncrementMs = 0;
        SetInitialPosition();
        ClearHighlightSquares();
        // A nullptr start means the record begins at the normal position, and no FEN tag is
        // written for it.
        NewGameRecord(nullptr);
    }
    void TearDown() override {
        // Clears every source and the repaint handler. PositionFileRoundTrip's handler reaches a
        // local through a static pointer, so it must not outlive the test.
        SetPdnDateSource(nullptr);
        SetGameFileContextSource(nullptr);
        SetRepaintHandler(nullptr);
        TempFolderTest::TearDown();
    }

    // Sets up a position and starts a record there, as set-up and matches do.
    static void StartFrom(const char* position) {
        // Sets the board first, then starts the record with the same string as its start position.
        PositionStringToBoard(position);
        NewGameRecord(position);
    }

    // Collects the message boxes shown during the test. Tests read them to check that an error was
    // shown, or that none was.
    plat::MessageBoxRecorder boxes_;
};

// ---- The game file, byte for byte -----------------------------------------------

TEST_F(GameRecordTest, GameFromTheInitialPosition) {
    // Colon texts give every square of a capture path. The file writes only its first and last
    // squares, so "d4:c5:b6" becomes "d4:b6".
    for (const char* move : {"c3d4", "b6c5", "d4:c5:b6", "a7:b6:c5"}) Play(move);
    ASSERT_TRUE(SaveGameToPdn());
    // Plies are paired under one move number; quiet moves use '-' and captures ':'. The unfinished
    // game's result is "*", used both as the tag and as the final token.
    EXPECT_EQ(ReadFile(kGameFileName),
              "[Event \"?\"]\n"
              "[Site \"?\"]\n"
              "[Date \"2008.2.6\"]\n"
              "[Round \"?\"]\n"
              "[White \"Human\"]\n"
              "[Black \"Human\"]\n"
              "[Result \"*\"]\n"
              "[TimeControl \"300\"]\n"
              "\n"
              "1. c3-d4 b6-c5 2. d4:b6 a7:c5 *\n"
              "\n");
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(GameRecordTest, MatchGameFromASetUpPosition) {
    // White king c3 and man g3; Black king b8 and man e5; White to move.
    StartFrom("B.............b......W.w........w");
    // The record keeps its start in FEN form: the side, then each colour's squares, with K before
    // a king. Here that is 22 and 24 for White, 1 and 15 for Black.
    EXPECT_STREQ(GameRecord.startPosition, "W:WK22,24:BK1,15");
    fixedDate = PdnDate{2008, 12, 31};
    fixedContext.matchMode = true;
    // With currentOpening 2 and coloursSwapped set, the Round tag comes out as "3.2".
    fixedContext.currentOpening = 2;
    fixedContext.coloursSwapped = true;
    fixedContext.whiteName = "Tradox 1.4";
    fixedContext.blackName = "Zetpel";
    // An increment of 2000 ms shows up as "+2" after the 300 seconds.
    IncrementMs = 2000;
    for (const char* move : {"c3:e5:g7", "b8:g3:h2", "g7h8"}) Play(move);
    // Sets both the Result tag and the token that ends the move text.
    SetGameResult("1-0");
    ASSERT_TRUE(SaveGameToPdn());
    EXPECT_EQ(ReadFile(kGameFileName),
              "[Event \"Match\"]\n"
              "[Site \"?\"]\n"
              "[Date \"2008.12.31\"]\n"
              "[Round \"3.2\"]\n"
              "[White \"Tradox 1.4\"]\n"
              "[Black \"Zetpel\"]\n"
              "[Result \"1-0\"]\n"
              "[TimeControl \"300+2\"]\n"
              "[FEN \"W:WK22,24:BK1,15\"]\n"
              "\n"
              "1. c3:g7 b8:h2 2. g7-h8 1-0\n"
              "\n");
}

TEST_F(GameRecordTest, GameWhoseFirstPlyIsBlacks) {
    // Same squares as the start, but with 'b' as the side. The start differs from the default, so
    // a FEN tag is written. Black's first ply is still written as "1. f6-g5".
    StartFrom("bbbbbbbbbbbb........wwwwwwwwwwwwb");
    // Only White's name changes; Black stays "Human".
    fixedContext.whiteName = "Vorantex";  // the engine plays White, the user Black
    for (const char* move : {"f6g5", "g3h4", "g7f6"}) Play(move);
    ASSERT_TRUE(SaveGameToPdn());
    EXPECT_EQ(ReadFile(kGameFileName),
              "[Event \"?\"]\n"
              "[Site \"?\"]\n"
              "[Date \"2008.2.6\"]\n"
              "[Round \"?\"]\n"
              "[White \"Vorantex\"]\n"
              "[Black \"Human\"]\n"
              "[Result \"*\"]\n"
              "[TimeControl \"300\"]\n"
              "[FEN \"B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12\"]\n"
              "\n"
              "1. f6-g5 g3-h4 2. g7-f6 *\n"
              "\n");
}

TEST_F(GameRecordTest, EmptyGamesAreAppended) {
    // A record with no plies still writes the full header, then a move line holding just " *".
    const std::string empty =
        "[Event \"?\"]\n"
        "[Site \"?\"]\n"
        "[Date \"2008.2.6\"]\n"
        "[Round \"?\"]\n"
        "[White \"Human\"]\n"
        "[Black \"Human\"]\n"
        "[Result \"*\"]\n"
        "[TimeControl \"300\"]\n"
        "\n"
        " *\n"
        "\n";
    ASSERT_TRUE(SaveGameToPdn());
    EXPECT_EQ(ReadFile(kGameFileName), empty);
    // The second save adds a second game after the first rather than overwriting the file.
    ASSERT_TRUE(SaveGameToPdn());
    EXPECT_EQ(ReadFile(kGameFileName), empty + empty);
}

// After plies and a result, NewGameRecord(nullptr) must drop the plies, the result and the start
// position.
TEST_F(GameRecordTest, NewGameRecordStartsAfresh) {
    StartFrom("B.............b......W.w........w");
    Play("c3:e5:f6");
    SetGameResult("1/2-1/2");
    SetInitialPosition();
    NewGameRecord(nullptr);
    EXPECT_EQ(GameRecordCount(), 0);
    EXPECT_EQ(GameRecord.index, 0);
    EXPECT_STREQ(GameRecord.result, "*");
    EXPECT_STREQ(GameRecord.startPosition, "");
    // There is no ply to undo, so StepBack reports false and the board stays at the start.
    EXPECT_FALSE(StepBack());
    EXPECT_EQ(Position(), kInitial);
}

TEST_F(GameRecordTest, UnwritableGameFileIsReported) {
    // A directory under the game file's name makes the file impossible to open for writing.
    std::filesystem::create_directory(kGameFileName);
    Play("c3d4");
    EXPECT_FALSE(SaveGameToPdn());
    auto shown = boxes_.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Error");
    // The error text names the file.
    EXPECT_NE(shown[0].text.find("games.pdn"), std::string::npos) << shown[0].text;
    // The record is still there to be saved again.
    EXPECT_EQ(GameRecordCount(), 1);
}

// ---- Undo and redo -----------------------------------------------------------------

TEST_F(GameRecordTest, ThreePliesTwoUndosAndANewMove) {
    Play("c3d4");
    const std::string afterFirst = Position();
    Play("f6g5");
    Play("g3h4");
    ASSERT_TRUE(StepBack());
    // Undoing a ply highlights its from and to cells, here g3 and h4.
    EXPECT_EQ(HighlightSquares[0], CellNumber(SquareFromName("g3")));
    EXPECT_EQ(HighlightSquares[1], CellNumber(SquareFromName("h4")));
    ASSERT_TRUE(StepBack());
    EXPECT_EQ(Position(), afterFirst);
    EXPECT_EQ(SideToMove, kBlackToMove);
    EXPECT_EQ(GameRecord.index, 1);
    // After two undos the count stays 3: undone plies are kept for redo until a new move is
    // played.
    EXPECT_EQ(GameRecordCount(), 3);

    // A move at index 1 drops both plies after it and appends the new one, so the count becomes 2.
    Play("b6a5");
    EXPECT_EQ(GameRecord.index, 2);
    EXPECT_EQ(GameRecordCount(), 2);
    EXPECT_FALSE(StepForward());  // the old redo tail is gone
    const std::string afterNew = Position();
    EXPECT_EQ(SideToMove, kWhiteToMove);
    ExpectListsMatchBoard();

    // GoToStart jumps to index 0 and GoToEnd to the last recorded ply, both keeping the lists
    // consistent.
    GoToStart();
    EXPECT_EQ(Position(), kInitial);
    EXPECT_EQ(GameRecord.index, 0);
    ExpectListsMatchBoard();
    GoToEnd();
    EXPECT_EQ(Position(), afterNew);
    EXPECT_EQ(GameRecord.index, 2);

    // Saved from the middle of the record: every recorded ply is written.
    ASSERT_TRUE(StepBack());
    // The save runs at index 1 with count 2. The file shows both plies, so saving ignores the
    // current index.
    ASSERT_TRUE(SaveGameToPdn());
    std::string file = ReadFile(kGameFileName);
    EXPECT_NE(file.find("\n1. c3-d4 b6-a5 *\n"), std::string::npos) << file;
}

// Random moves, undos and redos against a model of the positions the record
// must step through: after every step the board, the side to move, the
// index and the count agree with the model, and the lists with the board.
TEST_F(GameRecordTest, RandomUndoRedoKeepsBoardAndRecordTogether) {
    // Twelve fixed seeds make every run repeatable.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        SetInitialPosition();
        NewGameRecord(nullptr);
        std::vector<std::string> positions{Position()};  // positions[i]: after i plies
        for (int step = 0; step < 400; ++step) {
            // Values 0–4 play a move (half the steps), 5–7 step back, and 8–9 step forward.
            int choice = static_cast<int>(random() % 10);
            if (choice < 5) {
                // At a position with no legal move, the run jumps back to the start and continues.
                if (GenerateLegalMoves() == 0) {
                    GoToStart();
                    ASSERT_EQ(Position(), positions[0]);
                    continue;
                }
                char text[kFullMoveTextSize];
                // Picks a random legal move and writes it as full text, so it goes through the
                // same check as an engine move.
                FullMoveTextOf(&HostMoveList[random() % HostMoveCount()], text);
                Play(text);
                // Play truncates the record at the old index. For example: at index 2 with 5 plies
                // recorded, Play makes the index 3. resize(3) keeps positions 0–2, and the new
                // position becomes positions[3].
                positions.resize(GameRecord.index);
                positions.push_back(Position());
            } else if (choice < 8) {
                int before = GameRecord.index;
                // StepBack must succeed exactly when some ply lies behind.
                EXPECT_EQ(StepBack(), before > 0);
            } else {
                int before = GameRecord.index;
                // StepForward must succeed exactly when a recorded ply lies ahead.
                EXPECT_EQ(StepForward(), before < GameRecordCount());
            }
            // The model holds one position per ply plus the start.
            ASSERT_EQ(GameRecordCount() + 1, static_cast<int>(positions.size()));
            ASSERT_EQ(Position(), positions[GameRecord.index]) << "step " << step;
            ExpectListsMatchBoard();
        }
    }
}

TEST_F(GameRecordTest, StepsBeyondTheEndsChangeNothing) {
    // At either end a step reports false and changes neither the board nor the side to move.
    EXPECT_FALSE(StepBack());
    EXPECT_FALSE(StepForward());
    Play("c3d4");
    EXPECT_FALSE(StepForward());
    const std::string after = Position();
    ASSERT_TRUE(StepBack());
    EXPECT_FALSE(StepBack());
    EXPECT_EQ(Position(), kInitial);
    EXPECT_EQ(SideToMove, kWhiteToMove);
    ASSERT_TRUE(StepForward());
    EXPECT_EQ(Position(), after);
    EXPECT_EQ(SideToMove, kBlackToMove);
}

// A game far longer than 512 plies: every ply is recorded, stepping back to
// the start gives the start position and the file holds every move.
TEST_F(GameRecordTest, LongGamesAreRecordedWhole) {
    // White king g1, Black king a7: neither can ever take the other.
    std::string start(32, '.');
    // The string is built by hand: 32 squares, then the side character.
    start[4] = 'B';   // a7
    start[31] = 'W';  // g1
    start += 'w';
    StartFrom(start.c_str());
    // The four plies bring both kings back to their squares, so the cycle repeats. 601 plies are
    // 150 cycles plus g1h2, which ends the file with "300. h2-g1 b8-a7 301. g1-h2".
    const char* cycle[] = {"g1h2", "a7b8", "h2g1", "b8a7"};
    for (int ply = 0; ply < 601; ++ply) Play(cycle[ply % 4]);
    EXPECT_EQ(GameRecordCount(), 601);
    const std::string end = Position();
    // Undoes all 601 plies; the record is not limited to 512.
    GoToStart();
    EXPECT_EQ(Position(), start);
    GoToEnd();
    EXPECT_EQ(Position(), end);
    ExpectListsMatchBoard();
    ASSERT_TRUE(SaveGameToPdn());
    std::string file = ReadFile(kGameFileName);
    EXPECT_NE(file.find(" 300. h2-g1 b8-a7 301. g1-h2 *\n"), std::string::npos);
}

// ---- The position file ------------------------------------------------------------

TEST_F(GameRecordTest, PositionFileRoundTrip) {
    Play("c3d4");
    Play("b6c5");
    const std::string saved = Position();
    ASSERT_TRUE(SavePositionFile());
    // The file holds exactly the 32 squares and the side, with no line end.
    EXPECT_EQ(ReadFile(kPositionFileName), saved.substr(0, 33));
    // After a successful save no p1.pos.new is left behind.
    EXPECT_FALSE(FileExists(std::string(kPositionFileName) + ".new"));

    int repaints = 0;
    // The handler is a lambda without captures, so it reaches the local count through a static
    // pointer.
    static int* counter;
    counter = &repaints;
    SetRepaintHandler([] { ++*counter; });
    SetInitialPosition();
    // A highlight is set first, so the test can check that a restore clears it.
    SetHighlightSquares(28, 24);
    ASSERT_TRUE(RestorePositionFile());
    EXPECT_EQ(Position(), saved);
    EXPECT_EQ(HighlightSquares[0], -1);
    EXPECT_EQ(HighlightSquares[1], -1);
    // One restore triggers exactly one repaint.
    EXPECT_EQ(repaints, 1);
    ExpectListsMatchBoard();
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(GameRecordTest, PositionFileContents) {
    const std::string good = "bbbbbbbbbbbb........wwwwwwwwwwwww";
    const std::string twelveKings = "BBBBBBBBBBBB........WWWWWWWWWWWWb";
    const struct {
        const char* name;
        std::string bytes;  // "" with missing set: no file
        bool missing;
        bool restored;
        const char* expected;  // the position after, when restored
    } cases[] = {
        {"missing file", "", true, false, nullptr},
        {"empty file", "", false, false, nullptr},
        {"only white space", " \r\n\t", false, false, nullptr},
        {"short word", "bbbb", false, false, nullptr},
        {"32 squares without a side", good.substr(0, 32), false, false, nullptr},
        {"a square that is no piece", "bbbbbbbbbbbx........wwwwwwwwwwwww", false, false, nullptr},
        {"side 'W'", good.substr(0, 32) + "W", false, false, nullptr},
        {"13 white pieces", "bbbbbbbbbbbb.......wwwwwwwwwwwwww", false, false, nullptr},
        {"34 characters", good + "w", false, false, nullptr},
        {"a word of 300 characters", std::string(300, 'b'), false, false, nullptr},
        {"a NUL inside the word", good.substr(0, 10) + std::string(1, '\0') + good.substr(11), false, false,
         nullptr},
        {"CRLF after the position", good + "\r\n", false, true, kInitial},
        {"white space before, more words after", "\n  " + twelveKings + " trailing words", false, true,
         twelveKings.c_str()},
        {"black to move", good.substr(0, 32) + "b", false, true, "bbbbbbbbbbbb........wwwwwwwwwwwwb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file first, so a case never sees the previous case's bytes.
        std::filesystem::remove(kPositionFileName);
        if (!c.missing) WriteFile(kPositionFileName, c.bytes);
        // Some other position on the board, with a highlight.
        PositionStringToBoard("B.............b......W.w........w");
        SetHighlightSquares(5, 6);
        boxes_.Clear();
        const std::string before = Position();

        // The cases accept only leading white space, then a word of 32 squares from the allowed
        // letters and '.', then a 'w' or 'b' side, with at most 12 pieces a side. A line end or
        // more words may follow; the word must not be longer.
        EXPECT_EQ(RestorePositionFile(), c.restored);
        auto shown = boxes_.Boxes();
        if (c.restored) {
            EXPECT_EQ(Position(), c.expected);
            EXPECT_EQ(HighlightSquares[0], -1);
            EXPECT_TRUE(shown.empty());
            ExpectListsMatchBoard();
        } else {
            // A refused restore changes neither board nor highlight, and shows one Error box
            // naming p1.pos.
            EXPECT_EQ(Position(), before);
            EXPECT_EQ(HighlightSquares[0], 5);
            EXPECT_EQ(HighlightSquares[1], 6);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, "Error");
            EXPECT_NE(shown[0].text.find("p1.pos"), std::string::npos) << shown[0].text;
        }
    }
}

TEST_F(GameRecordTest, UnwritablePositionFileIsReported) {
    // A directory in place of p1.pos makes the save fail.
    std::filesystem::create_directory(kPositionFileName);
    EXPECT_FALSE(SavePositionFile());
    auto shown = boxes_.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_NE(shown[0].text.find("p1.pos"), std::string::npos) << shown[0].text;
    // The failed save leaves the directory in place.
    EXPECT_TRUE(std::filesystem::is_directory(kPositionFileName));
    EXPECT_FALSE(FileExists(std::string(kPositionFileName) + ".new"));

    // A position saved before survives a save that fails.
    std::filesystem::remove(kPositionFileName);
    WriteFile(kPositionFileName, "bbbbbbbbbbbb........wwwwwwwwwwwwb");
    // A directory named p1.pos.new makes the save fail before p1.pos is touched.
    std::filesystem::create_directory(std::string(kPositionFileName) + ".new");
    boxes_.Clear();
    EXPECT_FALSE(SavePositionFile());
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
    // The earlier position file keeps its bytes.
    EXPECT_EQ(ReadFile(kPositionFileName), "bbbbbbbbbbbb........wwwwwwwwwwwwb");
}

TEST(PdnDateSource, SystemDateIsAPlausibleUtcDate) {
    // Reads the real system date, so only plausible ranges can be checked.
    PdnDate today = CurrentPdnDate();
    EXPECT_GE(today.year, 2024);
    EXPECT_GE(today.month, 1);
    EXPECT_LE(today.month, 12);
    EXPECT_GE(today.day, 1);
    EXPECT_LE(today.day, 31);
}

}  // namespace
