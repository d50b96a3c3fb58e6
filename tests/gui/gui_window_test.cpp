// The main window and its commands in-process, against a private Xvfb
// server: the window is made by InitInstance as the program makes it, the
// tests send it commands, mouse messages and real key presses, fill in its
// dialogs while they run, and read back the board, the game record, the
// settings and the window's pixels. Engines are the engine host's test
// plug-ins in a temporary run tree.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "board_view.h"
#include "commands.h"
#include "engine_host.h"
#include "game_record.h"
#include "gui_driver.h"
#include "host_bridge.h"
#include "highlight.h"
#include "main_window.h"
#include "match_state.h"
#include "platform.h"
#include "play.h"
#include "play_flags.h"
#include "resources.h"
#include "rules.h"
#include "run_tree.h"
#include "settings.h"
#include "window.h"
#include "x_events.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

const char* const kInitial = "bbbbbbbbbbbb........wwwwwwwwwwwww";

std::string Position() {
    char out[kPositionStringSize];
    BoardToPositionString(out);
    return out;
}

std::string ReadText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

// Client coordinates of the centre of a square in the normal view.
LPARAM SquarePoint(const char* square) {
    int column = square[0] - 'a', row = '8' - square[1];
    return MAKELPARAM(kBoardOrigin + kCellSize * column + 25, kBoardOrigin + kCellSize * row + 25);
}

LPARAM PalettePoint(int column) { return MAKELPARAM(kBoardOrigin + kCellSize * column + 25, kBoardOrigin + 475); }

void Press(LPARAM at) { SendMessage(MainWindow.load(), WM_LBUTTONDOWN, MK_LBUTTON, at); }
void Release(LPARAM at) { SendMessage(MainWindow.load(), WM_LBUTTONUP, 0, at); }
void DragMouse(LPARAM from, LPARAM to) {
    Press(from);
    SendMessage(MainWindow.load(), WM_MOUSEMOVE, MK_LBUTTON, to);
    Release(to);
}
void Drag(const char* from, const char* to) { DragMouse(SquarePoint(from), SquarePoint(to)); }

void Pump(double seconds) { ProcessMessages(seconds); }
using gui::PumpUntil;

// Runs a command that opens a dialog; action fills it in and closes it.
void WithDialog(int command, std::function<void(HWND)> action) {
    EXPECT_TRUE(gui::WithDialog(command, std::move(action))) << "the dialog of command " << command << " did not open";
}

std::string FieldText(HWND dialog, int id) {
    char text[64];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// ---- Pixels -------------------------------------------------------------------------------

// Pixels of the window's surface in a rectangle of the board's drawing
// frame (origin (50, 50)) for which the test holds.
int CountPixels(int x, int y, int w, int h, bool (*test)(int r, int g, int b)) {
    std::vector<uint8_t> rgb = ReadSurfacePixels(MainWindow.load(), kBoardOrigin + x, kBoardOrigin + y, w, h);
    int count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (test(rgb[i], rgb[i + 1], rgb[i + 2])) ++count;
    return count;
}
bool Ink(int r, int g, int b) { return r + g + b < 300; }
bool BlueInk(int r, int, int b) { return b > r + 40; }
int ValueInk() { return CountPixels(600, 80, 400, 100, Ink); }
int NameInk(int y) { return CountPixels(150, y, 350, 25, BlueInk); }

void Repaint() {
    InvalidateMainWindow();
    Pump(0.15);
}

// ---- The fixture ------------------------------------------------------------------------------

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (getenv("VORANTEX_NO_X_SERVER")) GTEST_SKIP() << "no X server";
        tree_ = std::make_unique<RunTree>("TabelinkWorking.dll");
        for (const auto& entry : fs::directory_iterator(GUI_PLUGIN_DIR))
            fs::copy_file(entry.path(), "../Engines/" + entry.path().filename().string());
    }

    // Makes the main window as the program does, after writing the
    // settings file when given.
    void Start(const std::string& ini = "") {
        if (!ini.empty()) WriteText(kSettingsFileName, ini);
        std::string error;
        ASSERT_TRUE(window_.Open(&error)) << error;
    }

    void TearDown() override {
        window_.Close();
        tree_.reset();
    }

    std::vector<MessageBoxRecord> Boxes() const { return window_.Boxes(); }
    std::string BoxTexts() const { return window_.BoxTexts(); }

    std::unique_ptr<RunTree> tree_;
    gui::MainWindowSession window_;
};

const char* const kTestEngineIni = "[Engines]\nFirst=TestEngine.dll\nSecond=TestEngineRandom.dll\n";

// ---- Set-up ---------------------------------------------------------------------------------------

TEST_F(MainWindowTest, WhileSettingUpOnlyTheSetupCommandsActSoTheRecordNeverStepsOnAnEditedBoard) {
    Start(kTestEngineIni);
    OnCommand(IDM_ANALYSE);
    ASSERT_TRUE(AnalysisMode.load()) << BoxTexts();
    Drag("c3", "d4");
    Drag("b6", "a5");
    ASSERT_EQ(GameRecordCount(), 2);

    // Set-up: the record of those two plies stays, the board is edited.
    SendMessage(MainWindow.load(), WM_COMMAND, MAKEWPARAM(IDM_SETUP_POSITION, 1), 0);
    ASSERT_TRUE(SetupMode);
    EXPECT_EQ(GetMenu(MainWindow.load()), SetupMenu);
    EXPECT_FALSE(AnalysisMode.load());
    DragMouse(SquarePoint("a5"), SquarePoint("a4"));  // onto a light square: taken off
    DragMouse(PalettePoint(5), SquarePoint("e5"));     // a black king from the palette
    std::string edited = Position();
    ASSERT_NE(edited.find('B'), std::string::npos) << BoxTexts();

    // The shortcuts of Analyse, Undo, Redo, Start and Final position (real
    // key presses through the accelerator table), and the main menu's other
    // commands: nothing happens.
    for (const char* key : {"F9", "Delete", "Insert", "Home", "End"}) {
        ASSERT_TRUE(xev::SendKey(MainWindow.load(), key));
        Pump(0.15);
    }
    for (int id : {IDM_ANALYSE, IDM_UNDO_MOVE, IDM_REDO_MOVE, IDM_START_POSITION, IDM_FINAL_POSITION,
                   IDM_NEW_GAME_WHITE, IDM_CONTINUE_BLACK, IDM_ENGINES_MATCH, IDM_RESET, IDM_RESTORE_POSITION})
        SendMessage(MainWindow.load(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(Position(), edited);
    EXPECT_TRUE(SetupMode);
    EXPECT_FALSE(AnyEngineModeOn());
    EXPECT_EQ(WhiteSlot, nullptr);
    EXPECT_EQ(GameRecordCount(), 2);
    EXPECT_EQ(GameRecord.index, 2);
    EXPECT_TRUE(Boxes().empty()) << BoxTexts();

    // Flip view and Save position do act.
    ASSERT_TRUE(xev::SendKey(MainWindow.load(), "f", xev::kControl));
    ASSERT_TRUE(xev::SendKey(MainWindow.load(), "s", xev::kControl));
    Pump(0.2);
    EXPECT_EQ(FlippedView, 1);
    EXPECT_EQ(GetMenuItemState(MainMenu, IDM_FLIP_VIEW), (int)MF_CHECKED);
    EXPECT_EQ(ReadText("p1.pos"), edited);

    // Done: Black to move; the record now begins at the edited board.
    OnCommand(IDM_SETUP_BLACK_TO_MOVE);
    EXPECT_EQ(GetMenuItemState(SetupMenu, IDM_SETUP_WHITE_TO_MOVE), (int)MF_UNCHECKED);
    OnCommand(IDM_SETUP_DONE);
    EXPECT_FALSE(SetupMode);
    EXPECT_EQ(GetMenu(MainWindow.load()), MainMenu);
    std::string done = edited.substr(0, 32) + "b";
    EXPECT_EQ(Position(), done);
    EXPECT_EQ(GameRecordCount(), 0);
    char fen[kFenTextSize];
    PositionStringToFen(done.c_str(), fen);
    EXPECT_STREQ(GameRecord.startPosition, fen);

    // Now Analyse takes that board, and Undo finds the start of its record.
    ASSERT_TRUE(xev::SendKey(MainWindow.load(), "F9"));
    ASSERT_TRUE(PumpUntil([] { return AnalysisMode.load(); }));
    EXPECT_EQ(EngineProbe(WhiteSlot).Position(), done);
    ASSERT_TRUE(xev::SendKey(MainWindow.load(), "Delete"));
    ASSERT_TRUE(PumpUntil([this] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes()[0].text, "Start position reached");
    EXPECT_EQ(Position(), done);
}

TEST_F(MainWindowTest, SetupMenuEditsThePositionAndItsSideToMove) {
    Start();
    OnCommand(IDM_SETUP_POSITION);
    OnCommand(IDM_SETUP_CLEAR_BOARD);
    EXPECT_EQ(Position(), std::string(32, '.') + "w");
    // Palette items by column: 2 white man, 3 black man, 4 white king, 5
    // black king; other columns and light squares do nothing.
    DragMouse(PalettePoint(2), SquarePoint("a1"));
    DragMouse(PalettePoint(3), SquarePoint("b8"));
    DragMouse(PalettePoint(5), SquarePoint("h2"));
    DragMouse(PalettePoint(1), SquarePoint("c1"));
    DragMouse(PalettePoint(6), SquarePoint("e1"));
    DragMouse(PalettePoint(4), SquarePoint("b1"));  // a light square
    EXPECT_EQ(Position(), "b..........................Bw...w");
    // A press on the palette row shows the item's cursor while it is held.
    Press(PalettePoint(4));
    EXPECT_EQ(GetCapture(), MainWindow.load());
    EXPECT_EQ(GetCursor(), PieceCursors[1]);
    Release(MAKELPARAM(900, 300));  // off the board: nothing placed
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_ARROW));
    EXPECT_EQ(Position(), "b..........................Bw...w");

    OnCommand(IDM_SETUP_BLACK_TO_MOVE);
    OnCommand(IDM_SETUP_DONE);
    EXPECT_EQ(Position(), "b..........................Bw...b");
    // The side items keep their marks for the next set-up.
    OnCommand(IDM_SETUP_POSITION);
    EXPECT_EQ(GetMenuItemState(SetupMenu, IDM_SETUP_BLACK_TO_MOVE), (int)MF_CHECKED);
    OnCommand(IDM_SETUP_INITIAL_POSITION);
    OnCommand(IDM_SETUP_WHITE_TO_MOVE);
    OnCommand(IDM_SETUP_DONE);
    EXPECT_EQ(Position(), kInitial);
    // Set-up commands do nothing outside set-up.
    OnCommand(IDM_SETUP_CLEAR_BOARD);
    EXPECT_EQ(Position(), kInitial);
}

// ---- Analysis and the record ------------------------------------------------------------------------

TEST_F(MainWindowTest, AnalysisStepsThroughTheRecordOnTheBoardAndTheEngine) {
    Start(kTestEngineIni);
    OnCommand(IDM_ANALYSE);
    ASSERT_TRUE(AnalysisMode.load()) << BoxTexts();
    std::string p0 = Position();
    Drag("c3", "d4");
    std::string p1 = Position();
    Drag("f6", "e5");
    std::string p2 = Position();
    ASSERT_NE(p0, p1);
    ASSERT_NE(p1, p2);
    EngineSlot* engine = WhiteSlot;

    struct Step {
        int command;
        std::string board;
        const char* box;  // the message, or null
    } steps[] = {
        {IDM_UNDO_MOVE, p1, nullptr},
        {IDM_UNDO_MOVE, p0, nullptr},
        {IDM_UNDO_MOVE, p0, "Start position reached"},
        {IDM_START_POSITION, p0, nullptr},  // at the start already: no message
        {IDM_FINAL_POSITION, p2, nullptr},
        {IDM_REDO_MOVE, p2, "Final position reached"},
        {IDM_START_POSITION, p0, nullptr},
        {IDM_REDO_MOVE, p1, nullptr},
    };
    for (const Step& step : steps) {
        window_.boxes->Clear();
        OnCommand(step.command);
        EXPECT_EQ(Position(), step.board) << "command " << step.command;
        EXPECT_EQ(EngineProbe(engine).Position(), step.board) << "command " << step.command;
        if (step.box) {
            ASSERT_EQ(Boxes().size(), 1u) << BoxTexts();
            EXPECT_EQ(Boxes()[0].text, step.box);
            EXPECT_EQ(Boxes()[0].caption, "Error");
            EXPECT_EQ(Boxes()[0].flags & 0xF0, (unsigned)MB_ICONERROR);
        } else {
            EXPECT_TRUE(Boxes().empty()) << BoxTexts();
        }
        EXPECT_TRUE(AnalysisMode.load());
    }
    // A move made after stepping back replaces the plies after it.
    Drag("b6", "a5");
    EXPECT_EQ(GameRecordCount(), 2);
    EXPECT_EQ(EngineProbe(engine).Position(), Position());
}

TEST_F(MainWindowTest, CommandsThatCannotActSayWhyAndChangeNothing) {
    Start("[Engines]\nFirst=TestEngineNoAnalyse.dll\n");
    struct Case {
        int command;
        const char* text;
        const char* caption;
    } cases[] = {
        {IDM_UNDO_MOVE, "This action available only in analyse mode", "Error"},
        {IDM_REDO_MOVE, "This action available only in analyse mode", "Error"},
        {IDM_START_POSITION, "This action available only in analyse mode", "Error"},
        {IDM_FINAL_POSITION, "This action available only in analyse mode", "Error"},
        {IDM_LOAD_GAME, "Not implemented yet", "Error"},
        {IDM_ENGINES_MATCH, "You must choose engines first", "Error"},
        {IDM_ANALYSE, "Engine does not support Analyse mode", "ERROR"},
    };
    for (const Case& c : cases) {
        window_.boxes->Clear();
        OnCommand(c.command);
        ASSERT_EQ(Boxes().size(), 1u) << c.command << " " << BoxTexts();
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].caption, c.caption);
        EXPECT_EQ(Boxes()[0].flags & 0xF0, (unsigned)MB_ICONERROR);
        EXPECT_FALSE(AnyEngineModeOn());
        EXPECT_EQ(WhiteSlot, nullptr);
        EXPECT_EQ(Position(), kInitial);
    }
    // Without a first engine: New game and Continue refuse.
    FirstEngineFileName[0] = '\0';
    for (int command : {IDM_NEW_GAME_WHITE, IDM_NEW_GAME_BLACK, IDM_CONTINUE_WHITE, IDM_CONTINUE_BLACK, IDM_ANALYSE}) {
        window_.boxes->Clear();
        OnCommand(command);
        ASSERT_EQ(Boxes().size(), 1u) << BoxTexts();
        EXPECT_EQ(Boxes()[0].text, command == IDM_ANALYSE ? "Engine does not support Analyse mode"
                                                          : "You must choose engine first");
        EXPECT_FALSE(AnyEngineModeOn());
    }
    // Any other id does nothing.
    window_.boxes->Clear();
    OnCommand(12345);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainWindowTest, NewGameWithoutAnEngineStartsTheRecordWhereTheBoardStands) {
    Start();
    const std::string restored = "........b..........w.....w......b";
    WriteText(kPositionFileName, restored);
    OnCommand(IDM_RESTORE_POSITION);
    ASSERT_EQ(Position(), restored) << BoxTexts();
    OnCommand(IDM_NEW_GAME_WHITE);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "You must choose engine first");
    // The record is empty, and it begins at the board that is shown, so a
    // game saved or stepped through later belongs to that board.
    EXPECT_EQ(GameRecordCount(), 0);
    char fen[kFenTextSize];
    PositionStringToFen(restored.c_str(), fen);
    EXPECT_STREQ(GameRecord.startPosition, fen);
    EXPECT_EQ(Position(), restored);
}

TEST_F(MainWindowTest, RestoredPositionContinuedAndSavedKeepsItsFen) {
    Start(kTestEngineIni);
    const std::string restored = "bbbbbbbbbbb.b.......wwwwwwwwwwwww";
    WriteText(kPositionFileName, restored);
    MatchScore = MatchScoreCounts{2, 1, 0};
    OnCommand(IDM_RESTORE_POSITION);
    EXPECT_EQ(MatchScore.wins, 0);
    EXPECT_EQ(Position(), restored);
    OnCommand(IDM_CONTINUE_WHITE);
    EXPECT_TRUE(VsEngineMode.load());
    EXPECT_FALSE(SetupMode);
    EXPECT_EQ(BlackSlot != nullptr, true);
    OnCommand(IDM_SAVE_GAME);
    char fen[kFenTextSize];
    PositionStringToFen(restored.c_str(), fen);
    std::string games = ReadText(kGameFileName);
    EXPECT_NE(games.find(std::string("[FEN \"") + fen + "\"]"), std::string::npos) << games;
    EXPECT_NE(games.find("[White \"Human\"]"), std::string::npos) << games;
    EXPECT_NE(games.find("[Black \"Test Engine\"]"), std::string::npos) << games;
}

// The pixels of both player lines, with room on the left for glyphs that
// reach past the point where their text starts.
std::vector<uint8_t> PlayerLinePixels() {
    std::vector<uint8_t> lines;
    for (int y : {420, -30}) {
        std::vector<uint8_t> rgb = ReadSurfacePixels(MainWindow.load(), kBoardOrigin + 120, kBoardOrigin + y, 380, 25);
        lines.insert(lines.end(), rgb.begin(), rgb.end());
    }
    return lines;
}

// A player line is cleared whole before it is drawn: once the names are
// gone, nothing of them stays, whatever the first letter of the name.
TEST_F(MainWindowTest, PlayerLinesLeaveNothingOfTheNamesBefore) {
    Start(kTestEngineIni);
    Repaint();
    const std::vector<uint8_t> empty = PlayerLinePixels();
    ASSERT_FALSE(empty.empty());
    // A match of one opening to its end: both engines' names, then none.
    WriteText("fly.dat", "c3d4 f6e5\n");
    OnCommand(IDM_ENGINES_MATCH);
    ASSERT_TRUE(MatchMode.load());
    // (The names are painted as the games go; a short match may be over
    // before a check here could see them, so only its end is checked.)
    ASSERT_TRUE(PumpUntil([] { return !MatchMode.load(); }, 60));
    Repaint();
    EXPECT_TRUE(PlayerLinePixels() == empty) << "something of the names stays after the match";
    // A game, then Reset.
    OnCommand(IDM_NEW_GAME_BLACK);
    Repaint();
    EXPECT_NE(PlayerLinePixels(), empty);
    OnCommand(IDM_RESET);
    Repaint();
    EXPECT_TRUE(PlayerLinePixels() == empty) << "something of the names stays after Reset";
}

// ---- A game with the mouse --------------------------------------------------------------------------

TEST_F(MainWindowTest, GameDraggedMoveLiftsThePieceAndTheEngineAnswersThroughTheQueue) {
    Start(kTestEngineIni);
    OnCommand(IDM_NEW_GAME_WHITE);
    ASSERT_TRUE(VsEngineMode.load()) << BoxTexts();
    Repaint();

    // Presses that pick nothing: off the board, a light square, a piece
    // without a move, the opponent's piece.
    for (LPARAM at : {MAKELPARAM(20, 20), MAKELPARAM(700, 100), SquarePoint("b3"), SquarePoint("a1"),
                      SquarePoint("b6")}) {
        Press(at);
        EXPECT_EQ(GetCapture(), nullptr);
        Release(at);
    }
    // A pick shows the piece's cursor and its square empty (dark).
    Press(SquarePoint("c3"));
    EXPECT_EQ(GetCapture(), MainWindow.load());
    EXPECT_EQ(GetCursor(), PieceCursors[0]);
    Pump(0.1);
    EXPECT_EQ(CountPixels(100 + 5, 250 + 5, 40, 40, [](int r, int g, int b) { return r == 100 && g == 100 && b == 100; }),
              1600);
    // Released outside the board: the piece goes back.
    Release(MAKELPARAM(1000, 40));
    EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_ARROW));
    EXPECT_EQ(Position(), kInitial);

    Drag("c3", "d4");
    EXPECT_EQ(SideToMove, kBlackToMove);
    EXPECT_EQ(HighlightSquares[0] >= 0, true);
    // The engine's move arrives on its worker, through the queue.
    ASSERT_TRUE(PumpUntil([] { return SideToMove == kWhiteToMove && HostMoveCount() > 0; }));
    EXPECT_EQ(GameRecordCount(), 2);
    EXPECT_EQ(EngineProbe(BlackSlot).Position(), Position());
    EXPECT_TRUE(Boxes().empty()) << BoxTexts();
}

// ---- The end of a game ------------------------------------------------------------------------------

// The box that ends a game stands over the final position: the window is
// painted whole (the last move, the names, the clocks) before the box opens,
// and the box opens below all of that, so it stays in view. The game ends
// once by the engine's move (the user's last piece taken) and once by the
// user's (the engine's last piece taken). Both clocks stop at the final
// move: over two seconds with the box open, and two more after OK, the
// clock texts do not change (a running clock changes its text every
// second). What the screen shows after the two seconds with the box open is
// saved in the screenshot folder.
TEST_F(MainWindowTest, GameOverBoxLeavesTheFinalPositionTheNamesAndTheStoppedClocksInView) {
    Start(kTestEngineIni);
    // The window's own modal boxes, not the recorder.
    window_.boxes.reset();
    InstallWindowMessageBoxes();
    struct Case {
        const char* position;  // White (the user) to move
        const char* from;
        const char* to;
        const char* box;
        const char* finalPosition;
        const char* lastSquare;  // where the last move put the one man left
        gui::Cell lastMan;
        const char* screenshot;
    } const cases[] = {
        // a3-b4, and the engine's c5:a3 takes White's last man.
        {".............b......w...........w", "a3", "b4", "You have lost", "....................b...........w", "a3",
         gui::Cell::BlackMan, "game-over-lost.png"},
        // c3:e5 takes Black's last man.
        {".................b...w..........w", "c3", "e5", "You have won!!!", "..............w.................b", "e5",
         gui::Cell::WhiteMan, "game-over-won.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        WriteText(kPositionFileName, c.position);
        OnCommand(IDM_RESTORE_POSITION);
        OnCommand(IDM_CONTINUE_WHITE);
        ASSERT_TRUE(VsEngineMode.load());
        Pump(0.2);

        // While the box is open: the window as the screen shows it, where
        // the box stands, and the whole screen for the record; then OK.
        struct {
            unsigned long box = 0;
            gui::Screen window;
            gui::Screen twoSecondsLater;
            int x = 0, y = 0, width = 0, height = 0;
        } seen;
        gui::WatchFor([] { return xev::FindTopLevelTitled("Game over") != 0; },
                      [&] {
                          seen.box = xev::FindTopLevelTitled("Game over");
                          seen.window = gui::CaptureMainWindow();
                          gui::WindowRect(seen.box, &seen.x, &seen.y, &seen.width, &seen.height);
                          // The window's clock timer goes on ticking in the
                          // box's loop.
                          Pump(2);
                          seen.twoSecondsLater = gui::CaptureMainWindow();
                          EXPECT_TRUE(gui::CaptureRootWindow().SavePng(gui::ScreenshotDir() + "/" + c.screenshot));
                          xev::SendKeyTo(seen.box, "Return");
                      });
        Drag(c.from, c.to);
        EXPECT_TRUE(PumpUntil([&] { return seen.box != 0; }));
        ASSERT_TRUE(gui::StopWatching()) << "no box";
        ASSERT_FALSE(seen.window.Empty());
        ASSERT_FALSE(seen.twoSecondsLater.Empty());
        EXPECT_EQ(Position(), c.finalPosition);

        // The clocks stand still while the box is open and after OK.
        auto clocks = [](const gui::Screen& screen) {
            return screen.Part(gui::kOriginX + 600, gui::kOriginY + 300, 100, 55);
        };
        EXPECT_TRUE(clocks(seen.twoSecondsLater) == clocks(seen.window)) << "a clock ran while the box was open";
        ASSERT_TRUE(PumpUntil([] { return xev::FindTopLevelTitled("Game over") == 0; })) << "the box stays open";
        Pump(2);
        EXPECT_TRUE(clocks(gui::CaptureMainWindow()) == clocks(seen.window)) << "a clock ran after OK";

        // The board shows the final position: the one man left, where the
        // last move put it.
        const std::string board = gui::BoardText(seen.window);
        int x, y;
        gui::ScreenCellOf(c.lastSquare, false, &x, &y);
        EXPECT_EQ(gui::CellAt(seen.window, x, y), c.lastMan) << board;
        EXPECT_EQ(std::count(board.begin(), board.end(), 'w') + std::count(board.begin(), board.end(), 'b'), 1)
            << board;

        // Both names and both clocks are drawn and not covered.
        auto blueInk = [&](int left, int top, int width, int height) {
            return seen.window.Count(gui::kOriginX + left, gui::kOriginY + top, width, height,
                                     [](gui::Rgb p) { return p.b > p.r + 60; });
        };
        EXPECT_GT(blueInk(150, -30, 350, 25), 40) << "Black's name: " << board;
        EXPECT_GT(blueInk(150, 420, 350, 25), 40) << "White's name: " << board;
        for (int line : {300, 330}) {
            EXPECT_GT(blueInk(500, line, 90, 22), 40) << "the clock label at " << line;
            EXPECT_GT(blueInk(600, line, 80, 22), 15) << "the clock at " << line;
        }
        // The box stands below the board, the names and the clocks.
        int wx, wy, ww, wh;
        ASSERT_TRUE(gui::WindowRect(GetNativeWindow(MainWindow.load()), &wx, &wy, &ww, &wh));
        EXPECT_GE(seen.y, wy + gui::kOriginY + 475) << "the box covers the board frame";
    }
    SetHostMessageBoxHandler(nullptr);
}

// ---- Painting ------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, PaintShowsNamesValuesAndScoreOnlyWhileTheyApply) {
    Start(kTestEngineIni);
    Repaint();
    EXPECT_EQ(ValueInk(), 0);
    EXPECT_EQ(NameInk(420) + NameInk(-30), 0);

    // Analysis: the analysing engine is the White slot; its reports are
    // drawn as they come.
    OnCommand(IDM_ANALYSE);
    ASSERT_TRUE(AnalysisMode.load());
    ASSERT_TRUE(PumpUntil([] { return ValueInk() > 40; }));
    Repaint();
    EXPECT_GT(NameInk(420), 30);
    EXPECT_EQ(NameInk(-30), 0);

    // Hidden evaluation: the labels stay, the values go at the next paint.
    OnCommand(IDM_HIDE_EVALUATION);
    EXPECT_EQ(GetMenuItemState(MainMenu, IDM_HIDE_EVALUATION), (int)MF_CHECKED);
    Repaint();
    EXPECT_EQ(ValueInk(), 0);
    EXPECT_GT(CountPixels(500, 80, 90, 100, Ink), 100) << "the labels";
    OnCommand(IDM_HIDE_EVALUATION);

    // A game as Black: the engine is White; flipped, the lines change places.
    OnCommand(IDM_NEW_GAME_BLACK);
    ASSERT_TRUE(VsEngineMode.load());
    Repaint();
    EXPECT_GT(NameInk(420), 30) << "the engine";
    EXPECT_GT(NameInk(-30), 30) << "Human";
    int engineInk = NameInk(420);
    OnCommand(IDM_FLIP_VIEW);
    Pump(0.15);
    EXPECT_NEAR(NameInk(-30), engineInk, engineInk / 10);
    EXPECT_GT(NameInk(420), 30) << "Human";

    // After Reset no name, no value and no score stays on the screen.
    MatchScore = MatchScoreCounts{3, 1, 2};
    Repaint();
    EXPECT_GT(CountPixels(200, 450, 120, 25, Ink), 20) << "the score line";
    OnCommand(IDM_RESET);
    Pump(0.15);
    EXPECT_EQ(NameInk(420) + NameInk(-30), 0);
    EXPECT_EQ(ValueInk(), 0);
    EXPECT_EQ(CountPixels(200, 450, 120, 25, Ink), 0);
}

// ---- Dialogs ----------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, OptionsDialogShowsThePonderingStateAndClampsTheMemoryLimit) {
    Start();
    PonderingOn = false;
    WithDialog(IDM_ENGINE_OPTIONS, [](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_PONDER), (unsigned)BST_UNCHECKED);
        EXPECT_EQ(FieldText(d, IDC_MEMORY_LIMIT), "64");
        SetDlgItemText(d, IDC_MEMORY_LIMIT, "512");
        ClickDlgButton(d, IDCANCEL);
    });
    EXPECT_FALSE(PonderingOn);
    EXPECT_EQ(MemoryLimitMb, 64);

    struct Case {
        const char* typed;
        int32_t stored;
    } cases[] = {{"512", 512}, {"999999999999999", 4095}, {"4096", 4095}, {"-20", 0}, {"x", 0}, {" 77mb", 77}};
    for (const Case& c : cases) {
        bool tick = c.stored != 0;
        WithDialog(IDM_ENGINE_OPTIONS, [&](HWND d) {
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_PONDER), PonderingOn ? (unsigned)BST_CHECKED : (unsigned)BST_UNCHECKED);
            SetDlgItemText(d, IDC_MEMORY_LIMIT, c.typed);
            CheckDlgButton(d, IDC_PONDER, tick ? BST_CHECKED : BST_UNCHECKED);
            ClickDlgButton(d, IDOK);
        });
        EXPECT_EQ(MemoryLimitMb, c.stored) << c.typed;
        EXPECT_EQ(PonderingOn, tick) << c.typed;
        EXPECT_EQ(std::string(GetSetting("Options", "Memory limit", nullptr)), std::to_string(c.stored));
    }
}

TEST_F(MainWindowTest, TimeControlFieldsAreClampedSoTheClocksFitAndAreSetAtOnce) {
    Start();
    WithDialog(IDM_TIME_CONTROL, [](HWND d) {
        EXPECT_EQ(FieldText(d, IDC_BASE_TIME), "5");
        EXPECT_EQ(FieldText(d, IDC_INCREMENT), "0");
        SetDlgItemText(d, IDC_BASE_TIME, "9");
        ClickDlgButton(d, IDCANCEL);
    });
    EXPECT_EQ(BaseTimeMinutes, 5);

    struct Case {
        const char* base;
        const char* increment;
        int32_t minutes, incrementMs;
    } cases[] = {
        {"7", "2", 7, 2000},
        {"999999999999999", "99999999999", 35791, 2147483000},
        {"35792", "2147484", 35791, 2147483000},
        {"-3", "-1", 0, 0},
        {"abc", "", 0, 0},
        {" 12xyz", "3.5", 12, 3000},
    };
    for (const Case& c : cases) {
        WhiteClock = 1;
        BlackClock = 2;
        WithDialog(IDM_TIME_CONTROL, [&](HWND d) {
            SetDlgItemText(d, IDC_BASE_TIME, c.base);
            SetDlgItemText(d, IDC_INCREMENT, c.increment);
            ClickDlgButton(d, IDOK);
        });
        EXPECT_EQ(BaseTimeMinutes, c.minutes) << c.base;
        EXPECT_EQ(IncrementMs, c.incrementMs) << c.increment;
        EXPECT_EQ(WhiteClock, c.minutes * 60000) << c.base;
        EXPECT_EQ(BlackClock, c.minutes * 60000) << c.base;
        EXPECT_EQ(std::string(GetSetting("Options", "Base time", nullptr)), std::to_string(c.minutes));
        EXPECT_EQ(std::string(GetSetting("Options", "Incremental time", nullptr)), std::to_string(c.incrementMs));
    }
    // The dialog shows the increment in whole seconds.
    WithDialog(IDM_TIME_CONTROL, [](HWND d) {
        EXPECT_EQ(FieldText(d, IDC_INCREMENT), "3");
        ClickDlgButton(d, IDCANCEL);
    });
}

TEST_F(MainWindowTest, SettingsBeyondTheDialogRangesAreHeldToThemAtStart) {
    Start("[Options]\nMemory limit=99999\nBase time=2147483647\nIncremental time=-5\n");
    EXPECT_EQ(MemoryLimitMb, kMaxMemoryLimitMb);
    EXPECT_EQ(BaseTimeMinutes, kMaxBaseTimeMinutes);
    EXPECT_EQ(IncrementMs, 0);
}

TEST_F(MainWindowTest, AboutDialogClosesWithOkOrEscape) {
    Start();
    for (int button : {IDOK, IDCANCEL}) {
        // (Escape sends Cancel: the dialog has no Cancel button.)
        WithDialog(IDM_ABOUT, [button](HWND d) { SendMessage(d, WM_COMMAND, MAKEWPARAM(button, 0), 0); });
        EXPECT_EQ(GetActiveDialog(), nullptr);
    }
}

TEST_F(MainWindowTest, EngineDisplayNamesComeFromThePluginsAndNeverOverrunTheirFields) {
    Start();
    std::string longName(240, 'e');
    fs::copy_file("../Engines/TestEngine.dll", "../Engines/" + longName + ".dll");  // 244 characters
    std::string tooLong(241, 'e');
    fs::copy_file("../Engines/TestEngine.dll", "../Engines/" + tooLong + ".dll");
    struct Case {
        std::string file;
        const char* name;
    } cases[] = {
        {"TestEngine.dll", "Test Engine"},
        {"OddNameEngine.dll", "Odd/Name & Co_1 @x"},
        {"TestEngineNoName.dll", ""},
        {"Tabelink.dll", ""},
        {"Missing.dll", ""},
        {longName + ".dll", "Test Engine"},
        {tooLong + ".dll", ""},
    };
    for (const Case& c : cases) {
        char name[kDisplayNameSize];
        memset(name, 'x', sizeof name);
        GetEngineDisplayName(c.file.c_str(), name);
        EXPECT_STREQ(name, c.name) << c.file;
    }
}

// The Select engines dialog lists a plug-in file exactly when the loader
// accepts its name: dots inside a name are a part of it, a separator or a
// name too long for the engines path is refused by both.
TEST_F(MainWindowTest, SelectEnginesListsExactlyTheFilesTheLoaderAccepts) {
    Start();
    struct Case {
        std::string file;
        bool accepted;
    } const cases[] = {
        {"Test..Engine.dll", true},
        {"..TestEngine.dll", true},
        {"TestEngine..dll", true},
        {std::string(240, 'x') + ".dll", true},   // 244 characters
        {std::string(241, 'x') + ".dll", false},  // one more than the engines path holds
        {"Sub\\TestEngine.dll", false},          // a plain file name here, a path to the loader
    };
    for (const auto& entry : fs::directory_iterator("../Engines"))
        if (entry.path().filename() != "Tabelink.dll") fs::remove(entry.path());
    fs::copy_file(std::string(HOST_ENGINES_PLUGIN_DIR) + "/TestEngine.dll", "../Engines/Plain.dll");
    for (const Case& c : cases)
        fs::copy_file(std::string(HOST_ENGINES_PLUGIN_DIR) + "/TestEngine.dll", "../Engines/" + c.file);
    std::vector<std::string> listed[2];
    WithDialog(IDM_ENGINES, [&](HWND d) {
        for (int k = 0; k < 2; ++k) {
            const int list = k == 0 ? IDC_FIRST_ENGINE : IDC_SECOND_ENGINE;
            for (int i = 0; i < ComboGetCount(d, list); ++i) listed[k].push_back(ComboGetItemData(d, list, i));
        }
        ClickDlgButton(d, IDCANCEL);
    });
    EXPECT_EQ(listed[0], listed[1]);
    auto isListed = [&](const std::string& file) {
        return std::find(listed[0].begin(), listed[0].end(), file) != listed[0].end();
    };
    EXPECT_TRUE(isListed("Plain.dll"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(isListed(c.file), c.accepted);
        EngineSlot* slot = new EngineSlot;
        LoadEngine(slot, c.file.c_str());
        EXPECT_EQ(slot->loaded, c.accepted ? 1 : 0);
        DiscardEngineSlot(slot);
    }
}

TEST_F(MainWindowTest, SelectEnginesListsNamesLiterallyAndStoresTheFilesOfTheEntriesChosen) {
    Start("[Engines]\nFirst=TestEngineRandom.dll\nSecond=Gone.dll\n");
    // Two plug-ins with the same display name.
    fs::copy_file("../Engines/TestEngine.dll", "../Engines/TestEngineTwin.dll");
    for (const auto& entry : fs::directory_iterator("../Engines")) {
        std::string name = entry.path().filename().string();
        bool keep = name == "TestEngine.dll" || name == "TestEngineTwin.dll" || name == "TestEngineRandom.dll" ||
                    name == "TestEngineNoName.dll" || name == "OddNameEngine.dll" || name == "Tabelink.dll";
        if (!keep) fs::remove(entry.path());
    }
    WithDialog(IDM_ENGINES, [](HWND d) {
        for (int list : {IDC_FIRST_ENGINE, IDC_SECOND_ENGINE}) {
            std::vector<std::string> texts;
            for (int i = 0; i < ComboGetCount(d, list); ++i) texts.push_back(ComboGetText(d, list, i));
            EXPECT_EQ(texts, (std::vector<std::string>{"Odd/Name & Co_1 @x", "Random Test Engine", "Test Engine",
                                                       "Test Engine"}));
        }
        // The current choices are selected; a file no longer there is not.
        EXPECT_EQ(ComboGetText(d, IDC_FIRST_ENGINE, ComboGetCurSel(d, IDC_FIRST_ENGINE)), "Random Test Engine");
        EXPECT_EQ(ComboGetCurSel(d, IDC_SECOND_ENGINE), CB_ERR);
        // Each "Test Engine" entry keeps its own file.
        int twin = -1, single = -1;
        for (int i = 2; i < 4; ++i) {
            std::string file = ComboGetItemData(d, IDC_FIRST_ENGINE, i);
            if (file == "TestEngineTwin.dll") twin = i;
            if (file == "TestEngine.dll") single = i;
        }
        ASSERT_GE(twin, 0);
        ASSERT_GE(single, 0);
        ComboSetCurSel(d, IDC_FIRST_ENGINE, twin);
        for (int i = 0; i < 4; ++i)
            if (ComboGetItemData(d, IDC_SECOND_ENGINE, i) == "TestEngine.dll") ComboSetCurSel(d, IDC_SECOND_ENGINE, i);
        ClickDlgButton(d, IDOK);
    });
    EXPECT_STREQ(FirstEngineFileName, "TestEngineTwin.dll");
    EXPECT_STREQ(SecondEngineFileName, "TestEngine.dll");
    EXPECT_STREQ(GetSetting("Engines", "First", nullptr), "TestEngineTwin.dll");
    EXPECT_STREQ(GetSetting("Engines", "Second", nullptr), "TestEngine.dll");

    // Nothing chosen in the first list, the odd name in the second.
    WithDialog(IDM_ENGINES, [](HWND d) {
        ComboSetCurSel(d, IDC_FIRST_ENGINE, CB_ERR);
        ComboSetCurSel(d, IDC_SECOND_ENGINE, 0);
        ClickDlgButton(d, IDOK);
    });
    EXPECT_STREQ(FirstEngineFileName, "");
    EXPECT_STREQ(SecondEngineFileName, "OddNameEngine.dll");
    // Cancel keeps everything.
    WithDialog(IDM_ENGINES, [](HWND d) {
        ComboSetCurSel(d, IDC_FIRST_ENGINE, 1);
        ClickDlgButton(d, IDCANCEL);
    });
    EXPECT_STREQ(FirstEngineFileName, "");

    // Closing writes the settings file.
    SendMessage(MainWindow.load(), WM_CLOSE, 0, 0);
    EXPECT_NE(ReadText(kSettingsFileName).find("[Engines]\nFirst=\nSecond=OddNameEngine.dll\n"), std::string::npos)
        << ReadText(kSettingsFileName);
}

// ---- Closing and boxes from engine threads ----------------------------------------------------------------------

TEST_F(MainWindowTest, ClosingUnloadsTheEnginesWritesTheSettingsAndEndsTheLoop) {
    Start(kTestEngineIni);
    OnCommand(IDM_ANALYSE);
    ASSERT_TRUE(AnalysisMode.load());
    HWND hWnd = MainWindow.load();
    SendMessage(hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(WhiteSlot, nullptr);
    EXPECT_FALSE(AnyEngineModeOn());
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(RunMessageLoop(nullptr, nullptr), 0);
    std::string ini = ReadText(kSettingsFileName);
    EXPECT_NE(ini.find("[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n"), std::string::npos) << ini;
}

TEST_F(MainWindowTest, ExitCommandDoesTheSame) {
    Start(kTestEngineIni);
    OnCommand(IDM_NEW_GAME_BLACK);
    ASSERT_TRUE(VsEngineMode.load());
    OnCommand(IDM_EXIT);
    EXPECT_EQ(MainWindow.load(), nullptr);
    EXPECT_EQ(WhiteSlot, nullptr);
    EXPECT_TRUE(QuitPosted());
    EXPECT_NE(ReadText(kSettingsFileName).find("First=TestEngine.dll"), std::string::npos);
}

std::atomic<uint32_t> presentedOn{0};
std::atomic<int> presented{0};
int RecordPresented(const char*, const char*, unsigned) {
    presentedOn = CurrentThreadId();
    ++presented;
    return IDOK;
}

TEST_F(MainWindowTest, BoxRaisedOnAnEngineThreadIsShownByTheWindowThreadWithoutBlockingIt) {
    Start();
    window_.boxes.reset();  // the program's own handling, not the recorder
    InstallWindowMessageBoxes();
    SetMessageBoxPresenter(RecordPresented);
    presented = 0;
    static std::atomic<int> answer{0};
    ThreadHandle worker = CreateThread(
        [](void*) { answer = plat::MessageBox("Move not found", "c3d4", MB_OK | MB_ICONERROR); }, nullptr, nullptr);
    // (WaitForThread bounds the wait, so a deadlock would fail the test.)
    ASSERT_NE(worker, nullptr);
    // The window thread waits for the worker (as after EI_Stop): it ends,
    // having got its answer at once.
    EXPECT_TRUE(WaitForThread(worker, 5000));
    CloseThread(worker);
    EXPECT_EQ(answer.load(), (int)IDOK);
    EXPECT_EQ(presented.load(), 0);
    ASSERT_TRUE(PumpUntil([] { return presented.load() == 1; }));
    EXPECT_EQ(presentedOn.load(), CurrentThreadId());
    SetMessageBoxPresenter(nullptr);
    SetHostMessageBoxHandler(nullptr);
}

}  // namespace
