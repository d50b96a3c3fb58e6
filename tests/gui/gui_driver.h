// Drives the main window of VorantexGUI in the window tests, against the
// test's X server (tests/window/run_with_xvfb.sh), in two ways:
// - GuiProgram: the real program from the outside, in a temporary copy of
//   the run tree (the program, its files, the test plug-ins), input through
//   xdotool (keys, menus opened with the mouse and walked with the arrow
//   keys, drags with the mouse);
// - MainWindowSession: the program's main window made in the test's own
//   process (as InitInstance makes it), driven through its commands and
//   messages, with actions run inside the modal loops of its dialogs and
//   boxes.
// Both read the screen back from the X server.
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"
#include "window.h"

namespace gui {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A picture of a window as the X server shows it.
class Screen {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool Empty() const { return rgb.empty(); }
    Rgb At(int x, int y) const;
    // Pixels of [x, x + w) x [y, y + h) for which the test holds.
    int Count(int x, int y, int w, int h, const std::function<bool(Rgb)>& test) const;
    // The part [x, x + w) x [y, y + h) (pixels outside the picture read as
    // Rgb{-1, -1, -1}), to compare one area of two pictures.
    std::vector<Rgb> Part(int x, int y, int w, int h) const;
    // Writes the part [x, x + w) x [y, y + h) as PNG (through a PPM and
    // ImageMagick's convert). False when it cannot.
    bool SavePng(const std::string& path, int x = 0, int y = 0, int w = -1, int h = -1) const;
};

// What a board cell shows.
enum class Cell { LightSquare, Empty, WhiteMan, BlackMan, WhiteKing, BlackKing, Unknown };
const char* CellName(Cell cell);

// Geometry of the main window (window coordinates): the menu bar is 25
// pixels high and every drawing of the window has its origin at (50, 50)
// of the client area.
enum { kMenuBarHeight = 25, kOriginX = 50, kOriginY = 50 + kMenuBarHeight, kCell = 50 };
// The centre of the board cell at screen column x, row y (0..7 from the top
// left as shown); row 9 is the set-up palette.
inline int CellCentreX(int x) { return kOriginX + kCell * x + kCell / 2; }
inline int CellCentreY(int y) { return kOriginY + kCell * y + kCell / 2; }
// The screen cell of a square name ("c3") in the normal or the flipped view.
void ScreenCellOf(const char* square, bool flipped, int* x, int* y);
// What the cell at screen column x, row y shows (on the palette row: the
// piece, or Cell::Unknown).
Cell CellAt(const Screen& screen, int x, int y);
// The whole board as shown, rows from the top, one character a cell:
// '-' light square, '.' empty dark square, w/b men, W/B kings, '?' other.
std::string BoardText(const Screen& screen);

// A window as the X server shows it now (windows above it included), from
// any X window id; the root window gives the whole screen.
Screen CaptureWindow(unsigned long window);
Screen CaptureRootWindow();
// Where a window lies on the screen.
bool WindowRect(unsigned long window, int* x, int* y, int* width, int* height);

// The x of the menu bar titles of the main menu and of the set-up menu.
enum MenuTitle : int { kFileMenu = 20, kGameMenu = 70, kEditMenu = 121, kOptionsMenu = 178, kHelpMenu = 237,
                       kSetupMenuTitle = 30 };

class GuiProgram {
public:
    // Makes the run tree: Program/ with the program, the openings file and
    // the move sound; Engines/ with "Test Engine", "Random Test Engine", a
    // plug-in without a name, the two plug-ins built for these tests
    // ("Reporting Engine", "Odd/Name & Co_1 @x") and a working stand-in for
    // Tabelink.
    // iniText, when not empty, is written as VorantexGUI.ini.
    explicit GuiProgram(const std::string& iniText = "");
    ~GuiProgram();
    GuiProgram(const GuiProgram&) = delete;
    GuiProgram& operator=(const GuiProgram&) = delete;

    const std::string& Root() const { return root_; }
    std::string ProgramDir() const { return root_ + "/Program"; }

    // Starts the program and waits (up to 10 s) until its main window is
    // shown and painted. extraEnvironment: "NAME=value" entries.
    bool Start(const std::vector<std::string>& extraEnvironment = {}, bool withDisplay = true);
    unsigned long MainWindow() const { return window_; }
    bool Running();
    // Waits for the program to end; its exit status, or -1 after timeoutMs
    // (the program is then killed).
    int WaitForExit(int timeoutMs = 10000);
    // What the program wrote to standard error.
    std::string Stderr() const;

    // The picture of a window (the main window unless given).
    Screen Capture(unsigned long window = 0) const;
    // The whole screen, and where a window lies on it.
    Screen CaptureScreen() const;
    bool WindowRect(unsigned long window, int* x, int* y, int* width, int* height) const;
    // Polls the main window's picture until the test holds (true) or
    // timeoutMs passes (false). The last picture stays in *last.
    bool WaitForScreen(const std::function<bool(const Screen&)>& test, int timeoutMs = 5000, Screen* last = nullptr);

    // Keys (xdotool names, "ctrl+f") sent to the main window or another one.
    void Key(const std::string& keys) const;
    void KeyTo(unsigned long window, const std::string& keys) const;
    // Text typed into a window.
    void TypeTo(unsigned long window, const std::string& text) const;
    // A click and a drag with the left button, in main-window coordinates.
    void Click(int x, int y) const;
    void Drag(int fromX, int fromY, int toX, int toY) const;
    // Opens the pull-down whose title is at x and picks its downs-th item
    // with the arrow keys and Enter.
    void Menu(int titleX, int downs) const;
    // The window titled exactly so (a dialog or a message box), waiting up
    // to timeoutMs for it; 0 when none appears.
    unsigned long WaitForWindow(const std::string& title, int timeoutMs = 5000) const;
    // True while a window with that title is mapped.
    bool WindowShown(const std::string& title) const;

    // The window manager's close request (the title bar's close box) to the
    // main window.
    void CloseRequest() const;

    // A file of the working folder ("" when missing).
    std::string ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& text) const;

private:
    std::string root_;
    pid_t pid_ = -1;
    int status_ = -1;
    unsigned long window_ = 0;
};

// ---- The main window in this process -------------------------------------------

// The program's main window made in this process as the program makes it:
// the host's view and play options at their start values, the settings
// file of the working folder read, the window shown and mapped, the
// accelerator table of the program's message loop active. Message boxes are
// recorded (boxes; reset it to see the window's real boxes). Close() (or
// the destructor) does what the program's end does: the engines unloaded,
// the window destroyed and its quit message taken.
class MainWindowSession {
public:
    MainWindowSession() = default;
    ~MainWindowSession() { Close(); }
    MainWindowSession(const MainWindowSession&) = delete;
    MainWindowSession& operator=(const MainWindowSession&) = delete;

    // False, with the reason, when the window cannot be made.
    bool Open(std::string* error);
    void Close();

    std::vector<plat::MessageBoxRecord> Boxes() const;
    // "[caption: text]" for each box, for failure messages.
    std::string BoxTexts() const;

    std::unique_ptr<plat::MessageBoxRecorder> boxes;

private:
    plat::HACCEL accelerators_ = nullptr;
};

// Pumps the window thread's messages until the condition holds (true) or
// `seconds` pass (false).
bool PumpUntil(const std::function<bool()>& condition, double seconds = 5);

// Runs `action` once, from a timer of the window thread (so inside whatever
// modal loop runs then: a dialog's, a message box's), as soon as `ready`
// holds. StopWatching() ends the watch and tells whether the action ran.
void WatchFor(std::function<bool()> ready, std::function<void()> action);
bool StopWatching();

// Runs a command that opens a dialog; `action` gets the dialog inside its
// modal loop, fills it in and closes it. False when no dialog opened.
bool WithDialog(int command, std::function<void(plat::HWND)> action);

// The main window (menu bar included, in the coordinates above) as the
// screen shows it now, windows above it included, once everything the
// window thread drew has reached the X server.
Screen CaptureMainWindow();
// The client area of a window of this process as the screen shows it,
// saved as PNG.
bool SaveClientPng(plat::HWND window, const std::string& path);

// Runs a shell command and returns its standard output.
std::string Run(const std::string& command);
void PauseMs(int ms);

// Where the tests put their screenshots (created when missing).
std::string ScreenshotDir();

}  // namespace gui
