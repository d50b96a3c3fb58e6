// The real VorantexGUI program under Xvfb, driven with xdotool: the screen
// against the board geometry, a set-up edit, the flipped view, a game
// against a test plug-in with a dragged move and the engine's answer, the
// dialogs, the settings file written at exit, the refusal without a display.
// Screenshots go to the build tree's tests/gui/screenshots.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "gui_driver.h"

using namespace gui;

namespace {

const char* const kInitialBoard =
    "-b-b-b-b\n"
    "b-b-b-b-\n"
    "-b-b-b-b\n"
    ".-.-.-.-\n"
    "-.-.-.-.\n"
    "w-w-w-w-\n"
    "-w-w-w-w\n"
    "w-w-w-w-\n";

const char* const kInitialBoardFlipped =
    "-w-w-w-w\n"
    "w-w-w-w-\n"
    "-w-w-w-w\n"
    ".-.-.-.-\n"
    "-.-.-.-.\n"
    "b-b-b-b-\n"
    "-b-b-b-b\n"
    "b-b-b-b-\n";

// Text in black on the wooden background, and text in the blue tones of the
// names and the clocks.
bool Ink(Rgb c) { return c.r + c.g + c.b < 300; }
bool BlueInk(Rgb c) { return c.b > c.r + 40; }

// Window coordinates of a point of the board's drawing frame.
int WX(int x) { return kOriginX + x; }
int WY(int y) { return kOriginY + y; }

// Ink in a text line of the drawing frame: [x, x + w) at the line's top y.
int InkAt(const Screen& s, int x, int y, int w) { return s.Count(WX(x), WY(y), w, 17, Ink); }
int BlueInkAt(const Screen& s, int x, int y, int w) { return s.Count(WX(x), WY(y), w, 20, BlueInk); }

// The search values (x = 600 .. 900, y = 80 .. 180).
int SearchValueInk(const Screen& s) { return s.Count(WX(600), WY(80), 300, 100, Ink); }

void Save(const Screen& s, const char* name, int w = 1000, int h = 590) {
    EXPECT_TRUE(s.SavePng(ScreenshotDir() + "/" + name, 0, 0, w, h)) << name;
}

void SaveWindow(GuiProgram& gui, unsigned long window, const char* name) {
    Screen s = gui.Capture(window);
    EXPECT_TRUE(s.SavePng(ScreenshotDir() + "/" + name)) << name;
}

std::string BoardOf(GuiProgram& gui) { return BoardText(gui.Capture()); }

// Screen cell of a square name in the normal view.
void Centre(const char* square, int* x, int* y, bool flipped = false) {
    int cx, cy;
    ScreenCellOf(square, flipped, &cx, &cy);
    *x = CellCentreX(cx);
    *y = CellCentreY(cy);
}

void DragSquare(GuiProgram& gui, const char* from, const char* to) {
    int fx, fy, tx, ty;
    Centre(from, &fx, &fy);
    Centre(to, &tx, &ty);
    gui.Drag(fx, fy, tx, ty);
}

// The palette item at column 2..5 dragged onto a square.
void DragFromPalette(GuiProgram& gui, int column, const char* to) {
    int tx, ty;
    Centre(to, &tx, &ty);
    gui.Drag(CellCentreX(column), CellCentreY(9), tx, ty);
}

Cell CellOfSquare(const Screen& s, const char* square) {
    int x, y;
    ScreenCellOf(square, false, &x, &y);
    return CellAt(s, x, y);
}

// Exits through File > Exit and returns the exit status.
int ExitThroughMenu(GuiProgram& gui) {
    gui.Menu(kFileMenu, 5);
    return gui.WaitForExit();
}

}  // namespace

TEST(GuiProgram, InitialBoardFollowsTheGeometryAndExitWritesTheSettings) {
    GuiProgram gui;
    ASSERT_TRUE(gui.Start()) << gui.Stderr();
    EXPECT_EQ(gui::Run("xdotool getwindowname " + std::to_string(gui.MainWindow())), "Vorantex GUI\n");

    Screen s = gui.Capture();
    ASSERT_FALSE(s.Empty());
    // Cell (x, y) covers [50x, 50y, 50x + 50, 50y + 50] from the origin
    // (50, 50): light cells RGB(200,200,200) where x + y is even, dark cells
    // RGB(100,100,100); the corners of every cell show its colour.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            Rgb expected = (x + y) % 2 == 0 ? Rgb{200, 200, 200} : Rgb{100, 100, 100};
            for (int corner = 0; corner < 4; ++corner) {
                int px = WX(50 * x + (corner & 1 ? 47 : 2));
                int py = WY(50 * y + (corner & 2 ? 47 : 2));
                EXPECT_TRUE(s.At(px, py) == expected) << "cell " << x << "," << y << " corner " << corner;
            }
        }
    }
    // Just outside the board: the background pattern, not a square colour.
    EXPECT_FALSE(s.At(WX(-3), WY(10)) == (Rgb{200, 200, 200}));
    EXPECT_FALSE(s.At(WX(402), WY(60)) == (Rgb{100, 100, 100}));
    EXPECT_EQ(BoardText(s), kInitialBoard);

    // The five labels at x = 500 and the two clock labels; no values, no
    // names and no score while nothing runs.
    for (int y : {80, 100, 120, 140, 160}) EXPECT_GT(InkAt(s, 500, y, 90), 20) << "label at y " << y;
    EXPECT_EQ(SearchValueInk(s), 0);
    EXPECT_GT(BlueInkAt(s, 500, 300, 90), 20) << "Black time:";
    EXPECT_GT(BlueInkAt(s, 500, 330, 90), 20) << "White time:";
    EXPECT_GT(BlueInkAt(s, 600, 300, 60), 5) << "Black's clock";
    EXPECT_EQ(BlueInkAt(s, 150, 420, 300), 0) << "no White player";
    EXPECT_EQ(BlueInkAt(s, 150, -30, 300), 0) << "no Black player";
    EXPECT_EQ(s.Count(WX(200), WY(450), 120, 25, Ink), 0) << "no match score";
    // The menu bar: its titles in dark text.
    EXPECT_GT(s.Count(0, 0, 260, kMenuBarHeight, Ink), 50);
    Save(s, "initial-board.png");

    // A first run without a settings file writes one with the defaults.
    EXPECT_EQ(gui.ReadFile("VorantexGUI.ini"), "");
    EXPECT_EQ(ExitThroughMenu(gui), 0) << gui.Stderr();
    EXPECT_EQ(gui.ReadFile("VorantexGUI.ini"),
              "[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n\n[Engines]\n\n");
}

TEST(GuiProgram, SetupEditIsSavedAndCommandsOffTheSetupMenuWaitForDone) {
    GuiProgram gui;
    ASSERT_TRUE(gui.Start()) << gui.Stderr();
    gui.Key("alt+s");
    // The palette: white man, black man, white king, black king at x = 100,
    // 150, 200, 250 of row 9.
    Screen s;
    ASSERT_TRUE(gui.WaitForScreen([](const Screen& s) { return CellAt(s, 2, 9) == Cell::WhiteMan; }, 5000, &s));
    EXPECT_EQ(CellAt(s, 3, 9), Cell::BlackMan);
    EXPECT_EQ(CellAt(s, 4, 9), Cell::WhiteKing);
    EXPECT_EQ(CellAt(s, 5, 9), Cell::BlackKing);

    gui.Menu(kSetupMenuTitle, 3);  // Clear board
    ASSERT_TRUE(gui.WaitForScreen([](const Screen& s) { return BoardText(s).find_first_of("wbWB") == std::string::npos; }))
        << BoardText(gui.Capture());

    DragFromPalette(gui, 4, "d4");  // a white king
    DragFromPalette(gui, 3, "f6");  // a black man
    DragFromPalette(gui, 2, "c3");  // a white man
    DragFromPalette(gui, 5, "h8");  // a black king
    DragSquare(gui, "f6", "e5");    // moved
    DragSquare(gui, "c3", "c4");    // onto a light square: taken off
    DragFromPalette(gui, 2, "a1");  // dropped on the board's edge square
    DragSquare(gui, "a1", "a1");    // dropped where it was: stays
    ASSERT_TRUE(gui.WaitForScreen([](const Screen& s) {
        return CellOfSquare(s, "d4") == Cell::WhiteKing && CellOfSquare(s, "e5") == Cell::BlackMan &&
               CellOfSquare(s, "h8") == Cell::BlackKing && CellOfSquare(s, "a1") == Cell::WhiteMan &&
               CellOfSquare(s, "f6") == Cell::Empty && CellOfSquare(s, "c3") == Cell::Empty;
    })) << BoardOf(gui);
    Save(gui.Capture(), "setup-position.png");

    // While the board is edited, the shortcuts of Analyse, Undo, Redo, Start
    // and Final position do nothing (outside set-up, Analyse without an
    // engine would show its refusal).
    gui.Key("F9 Delete Insert Home End");
    EXPECT_EQ(gui.WaitForWindow("ERROR", 400), 0u);
    EXPECT_EQ(gui.WaitForWindow("Error", 100), 0u);
    EXPECT_EQ(CellAt(gui.Capture(), 2, 9), Cell::WhiteMan) << "still in set-up";

    gui.Menu(kSetupMenuTitle, 5);  // Black to move
    gui.Menu(kSetupMenuTitle, 1);  // Done
    ASSERT_TRUE(gui.WaitForScreen([](const Screen& s) { return CellAt(s, 2, 9) == Cell::Unknown; }))
        << "the palette row is cleared";
    gui.Key("ctrl+s");  // Save position
    // b8 d8 f8 h8 a7 ... : e5 is square 15, d4 square 18, h8 square 4, a1 square 29.
    std::string expected = "...B..........b..W..........w...b";
    EXPECT_TRUE(gui.WaitForScreen([&](const Screen&) { return gui.ReadFile("p1.pos") == expected; }))
        << gui.ReadFile("p1.pos");

    // Outside set-up the shortcut works: Analyse without an engine refuses.
    gui.Key("F9");
    unsigned long box = gui.WaitForWindow("ERROR");
    ASSERT_NE(box, 0u);
    SaveWindow(gui, box, "box-engine-refused.png");
    gui.KeyTo(box, "Return");
    EXPECT_EQ(ExitThroughMenu(gui), 0) << gui.Stderr();
}

TEST(GuiProgram, FlipViewShowsTheBoardTurned) {
    GuiProgram gui;
    ASSERT_TRUE(gui.Start()) << gui.Stderr();
    gui.Key("ctrl+f");
    Screen s;
    ASSERT_TRUE(gui.WaitForScreen([](const Screen& s) { return BoardText(s) == kInitialBoardFlipped; }, 5000, &s))
        << BoardText(s);
    // The clock labels change places: Black's clock line is now at y = 330.
    Save(s, "flipped-view.png");
    gui.Key("ctrl+f");
    ASSERT_TRUE(gui.WaitForScreen([](const Screen& s) { return BoardText(s) == kInitialBoard; }, 5000, &s))
        << BoardText(s);
    gui.CloseRequest();
    EXPECT_EQ(gui.WaitForExit(), 0) << gui.Stderr();
}

TEST(GuiProgram, GameAgainstTheEngineDraggedMoveAndAnswer) {
    GuiProgram gui("[Engines]\nFirst=ReportingEngine.dll\n");
    ASSERT_TRUE(gui.Start()) << gui.Stderr();
    gui.Menu(kGameMenu, 2);  // New game as white
    // The engine is Black's player, the user White's ("Human").
    Screen s;
    ASSERT_TRUE(gui.WaitForScreen(
        [](const Screen& s) { return BlueInkAt(s, 150, -30, 300) > 30 && BlueInkAt(s, 150, 420, 300) > 30; }, 5000,
        &s));

    DragSquare(gui, "c3", "d4");
    // The user's move is made, then the engine's answer: one black man
    // leaves its square for an empty one.
    auto answered = [](const Screen& s) {
        std::string board = BoardText(s);
        if (CellOfSquare(s, "c3") != Cell::Empty || CellOfSquare(s, "d4") != Cell::WhiteMan) return false;
        int changed = 0;
        for (size_t i = 0; i < board.size(); ++i) changed += board[i] != kInitialBoard[i];
        return changed == 4;
    };
    ASSERT_TRUE(gui.WaitForScreen(answered, 8000, &s)) << BoardText(s);
    // The engine's search report: values at x = 600.
    ASSERT_TRUE(gui.WaitForScreen([](const Screen& s) { return SearchValueInk(s) > 40; }, 5000, &s));
    Save(s, "game-in-progress.png");

    gui.Menu(kFileMenu, 2);  // Save game
    EXPECT_TRUE(gui.WaitForScreen([&](const Screen&) { return gui.ReadFile("games.pdn").find("1. c3-d4 ") != std::string::npos; }))
        << gui.ReadFile("games.pdn");
    EXPECT_NE(gui.ReadFile("games.pdn").find("[Black \"Reporting Engine\"]"), std::string::npos)
        << gui.ReadFile("games.pdn");

    // The close box unloads the engine and the settings are written.
    gui.CloseRequest();
    EXPECT_EQ(gui.WaitForExit(), 0) << gui.Stderr();
    std::string ini = gui.ReadFile("VorantexGUI.ini");
    EXPECT_NE(ini.find("[Engines]\nFirst=ReportingEngine.dll\n"), std::string::npos) << ini;
}

TEST(GuiProgram, DialogsChangeTheSettingsWrittenAtExit) {
    GuiProgram gui("[Engines]\nFirst=TestEngine.dll\nSecond=TestEngineRandom.dll\n");
    ASSERT_TRUE(gui.Start()) << gui.Stderr();

    gui.Menu(kOptionsMenu, 5);  // Time control...
    unsigned long dialog = gui.WaitForWindow("Time control");
    ASSERT_NE(dialog, 0u);
    SaveWindow(gui, dialog, "dialog-time-control.png");
    gui.KeyTo(dialog, "ctrl+a BackSpace");
    gui.TypeTo(dialog, "999999999999999");  // clamped: the clocks must fit 32 bits
    gui.KeyTo(dialog, "Tab");
    gui.TypeTo(dialog, "3");
    gui.KeyTo(dialog, "Return");
    EXPECT_TRUE(gui.WaitForScreen([&](const Screen&) { return !gui.WindowShown("Time control"); }));

    gui.Menu(kOptionsMenu, 6);  // Engine options...
    dialog = gui.WaitForWindow("Options");
    ASSERT_NE(dialog, 0u);
    SaveWindow(gui, dialog, "dialog-options.png");
    gui.KeyTo(dialog, "ctrl+a BackSpace");
    gui.TypeTo(dialog, "128");
    gui.KeyTo(dialog, "Return");
    EXPECT_TRUE(gui.WaitForScreen([&](const Screen&) { return !gui.WindowShown("Options"); }));

    gui.Menu(kHelpMenu, 1);  // About
    dialog = gui.WaitForWindow("About");
    ASSERT_NE(dialog, 0u);
    Screen about = gui.Capture(dialog);
    SaveWindow(gui, dialog, "dialog-about.png");
    EXPECT_GT(about.Count(120, 10, 420, 80, Ink), 100) << "the title and the two lines";
    gui.KeyTo(dialog, "Escape");
    EXPECT_TRUE(gui.WaitForScreen([&](const Screen&) { return !gui.WindowShown("About"); }));

    gui.Menu(kGameMenu, 9);  // Engines...
    dialog = gui.WaitForWindow("Select engines...");
    ASSERT_NE(dialog, 0u);
    SaveWindow(gui, dialog, "dialog-select-engines.png");
    // The second list drops down, its entries sorted and drawn literally:
    // "Odd/Name & Co_1 @x", "Random Test Engine", "Reporting Engine",
    // "Test Engine" (the library without a name and the database are not
    // listed). The entry above the current one ("Random Test Engine") is
    // picked.
    gui::Run("xdotool mousemove --window " + std::to_string(dialog) + " 230 66 click 1");
    PauseMs(400);
    int dx, dy, dw, dh;
    ASSERT_TRUE(gui.WindowRect(dialog, &dx, &dy, &dw, &dh));
    Screen screen = gui.CaptureScreen();
    EXPECT_TRUE(screen.SavePng(ScreenshotDir() + "/dialog-select-engines-list.png", dx, dy, dw, 150));
    gui::Run("xdotool key Up Return 2>/dev/null");
    PauseMs(200);
    gui.KeyTo(dialog, "Return");
    EXPECT_TRUE(gui.WaitForScreen([&](const Screen&) { return !gui.WindowShown("Select engines..."); }));

    EXPECT_EQ(ExitThroughMenu(gui), 0) << gui.Stderr();
    EXPECT_EQ(gui.ReadFile("VorantexGUI.ini"),
              "[Engines]\nFirst=TestEngine.dll\nSecond=OddNameEngine.dll\n\n"
              "[Options]\nBase time=35791\nIncremental time=3000\nMemory limit=128\n\n");
}

TEST(GuiProgram, WithoutADisplayItSaysSoAndFails) {
    GuiProgram gui;
    ASSERT_TRUE(gui.Start({}, false));
    EXPECT_EQ(gui.WaitForExit(), 1);
    EXPECT_NE(gui.Stderr().find("needs an X display"), std::string::npos) << gui.Stderr();
    EXPECT_NE(gui.Stderr().find("DISPLAY is not set"), std::string::npos) << gui.Stderr();

    GuiProgram unreachable;
    ASSERT_TRUE(unreachable.Start({"DISPLAY=:4321"}, false));
    EXPECT_EQ(unreachable.WaitForExit(), 1);
    EXPECT_NE(unreachable.Stderr().find("cannot open the display \":4321\""), std::string::npos)
        << unreachable.Stderr();
    EXPECT_EQ(unreachable.ReadFile("VorantexGUI.ini"), "") << "nothing written";
}
