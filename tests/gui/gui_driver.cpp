/*
 * Lets tests drive the checkers GUI in two ways. GuiProgram copies the program, its engines and
 * plugins into a fresh temporary directory, runs it as a child process, finds its window with
 * xdotool, sends keys, clicks and drags through xdotool, and reads the window's pixels through
 * Xlib into a Screen of RGB bytes. BoardText and CellAt turn such pixels back into pieces by
 * sampling fixed points around each cell centre. MainWindowSession instead builds the main window
 * inside the test process through the plat layer, pumping messages until conditions hold; a timer
 * on a hidden helper window lets a test act on a dialog that a command opens. A GuiProgram is
 * constructed, then started, then driven; its destructor kills a child that is still running and
 * deletes the directory.
 */
#include "gui_driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board_view.h"
#include "commands.h"
#include "engine_host.h"
#include "game_record.h"
#include "highlight.h"
#include "main_window.h"
#include "match_state.h"
#include "play_flags.h"
#include "resources.h"
#include "x_events.h"

extern char** environ;

namespace fs = std::filesystem;

namespace gui {

namespace {

// One connection is opened on the first call and kept for the whole process; it is null when no X
// server can be reached, so every caller checks it.
Display* XDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// Installed around requests on windows that may already be gone, so an X error such as BadWindow
// is ignored instead of reaching Xlib's default handler, which ends the process.
int XErrorIgnored(Display*, XErrorEvent*) { return 0; }

// A monotonic clock, so the timeouts below are not disturbed by changes to the wall clock.
long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Makes one shell word: each embedded quote closes the quoting, adds an escaped quote and reopens,
// so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// An exact title as an xdotool search pattern (a regular expression).
std::string TitlePattern(const std::string& title) {
    // Every regex metacharacter gets a backslash and the pattern is anchored at both ends, so
    // "a.b" becomes ^a\.b$ and matches no longer title.
    std::string out = "^";
    for (char c : title) {
        if (strchr(".[]()*+?^$|\\{}", c)) out += '\\';
        out += c;
    }
    return out + "$";
}

// xdotool prints one decimal window id per line; only the first is read, and 0 results when the
// output is empty or not a number.
unsigned long FirstWindowOf(const std::string& output) {
    std::istringstream in(output);
    unsigned long id = 0;
    in >> id;
    return id;
}

void CopyInto(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Counts the trailing zero bits of a colour mask, the shift that brings that channel down to bit
// 0: 0xff0000 gives 16; a zero mask gives 0.
int Shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Every channel must lie within the tolerance; a tolerance of 0 demands the exact colour.
bool Near(Rgb c, int r, int g, int b, int tolerance) {
    return abs(c.r - r) <= tolerance && abs(c.g - g) <= tolerance && abs(c.b - b) <= tolerance;
}

}  // namespace

// The command goes through the shell; only its standard output is collected, in 512-byte reads
// until end of file. Its exit status is dropped, and popen failing gives empty output.
std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

void PauseMs(int ms) { usleep((useconds_t)ms * 1000); }

// The directory and any missing parents are created on every call.
std::string ScreenshotDir() {
    fs::create_directories(GUI_SCREENSHOT_DIR);
    return GUI_SCREENSHOT_DIR;
}

// ---- Screen -------------------------------------------------------------------------

Rgb Screen::At(int x, int y) const {
    // Outside the capture the result is {-1,-1,-1}, which no real pixel has, so exact colour tests
    // such as Near fail there; pixels are stored row by row, three bytes each.
    if (x < 0 || y < 0 || x >= width || y >= height) return Rgb{-1, -1, -1};
    const uint8_t* p = &rgb[((size_t)y * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

// Clipped to the capture, so points outside are never counted even when the test would accept
// {-1,-1,-1}.
int Screen::Count(int x, int y, int w, int h, const std::function<bool(Rgb)>& test) const {
    int count = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (i >= 0 && j >= 0 && i < width && j < height && test(At(i, j))) ++count;
    return count;
}

// Not clipped: points outside appear as {-1,-1,-1}, and the result always holds w*h entries in row
// order.
std::vector<Rgb> Screen::Part(int x, int y, int w, int h) const {
    std::vector<Rgb> part;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) part.push_back(At(i, j));
    return part;
}

// Writes a binary PPM beside the target and converts it with ImageMagick's convert. A negative
// width or height means up to the right or bottom edge: x = 10 on a 100-pixel capture with w = -1
// gives w = 90. Success needs both a zero exit status and the file existing.
bool Screen::SavePng(const std::string& path, int x, int y, int w, int h) const {
    if (Empty()) return false;
    if (w < 0) w = width - x;
    if (h < 0) h = height - y;
    std::string ppm = path + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                Rgb c = At(i, j);
                // A point outside the capture has -1 in each channel, written as the byte 255.
                char px[3] = {(char)c.r, (char)c.g, (char)c.b};
                out.write(px, 3);
            }
        }
    }
    int rc = system(("convert " + Quote(ppm) + " " + Quote(path) + " 2>/dev/null").c_str());
    fs::remove(ppm);
    return rc == 0 && fs::exists(path);
}

// ---- The board --------------------------------------------------------------------------

const char* CellName(Cell cell) {
    switch (cell) {
    case Cell::LightSquare:
        return "light square";
    case Cell::Empty:
        return "empty";
    case Cell::WhiteMan:
        return "white man";
    case Cell::BlackMan:
        return "black man";
    case Cell::WhiteKing:
        return "white king";
    case Cell::BlackKing:
        return "black king";
    default:
        return "unknown";
    }
}

// Maps a square name to a board cell, row 0 being rank 8: "c3" gives column 2, row 5, and with the
// board flipped 5, 2.
void ScreenCellOf(const char* square, bool flipped, int* x, int* y) {
    int column = square[0] - 'a';
    int row = '8' - square[1];
    *x = flipped ? 7 - column : column;
    *y = flipped ? 7 - row : row;
}

namespace {

// The piece drawn around (cx, cy), whatever lies behind it: a piece has a
// dark rim (radius 20 to 21), its body below the centre and a king's crown
// at the centre. Cell::Unknown when there is none.
Cell PieceAround(const Screen& screen, int cx, int cy) {
    // Samples four points: the rim 20 pixels below and left of the centre, the body 10 below it,
    // and the centre, where a king's crown shows.
    Rgb rimBelow = screen.At(cx, cy + 20);
    Rgb rimLeft = screen.At(cx - 20, cy);
    Rgb body = screen.At(cx, cy + 10);
    Rgb centre = screen.At(cx, cy);
    auto dark = [](Rgb c) { return c.r + c.g + c.b < 330; };
    // Both rim points must be dark (channel sum under 330), otherwise no piece is drawn there.
    if (!dark(rimBelow) || !dark(rimLeft)) return Cell::Unknown;
    bool whiteBody = body.r > 190 && body.g > 180 && body.b > 150;
    bool blackBody = body.r >= 40 && body.r <= 110 && body.g < 75 && body.b < 70;
    // A gold centre (strong red, some green, little blue) marks a king of either colour.
    bool gold = centre.r > 170 && centre.b < 90 && centre.g > 110;
    if (whiteBody) return gold ? Cell::WhiteKing : Cell::WhiteMan;
    if (blackBody) return gold ? Cell::BlackKing : Cell::BlackMan;
    return Cell::Unknown;
}

}  // namespace

// Cells on the board must show exact greys: 200 for light squares, 100 for dark ones; anything
// else is Unknown.
Cell CellAt(const Screen& screen, int x, int y) {
    int cx = CellCentreX(x), cy = CellCentreY(y);
    // The palette row has no squares behind its pieces.
    if (y == 9) return PieceAround(screen, cx, cy);
    // A square's colour shows in its corners (the pieces are round).
    Rgb corner = screen.At(cx - 22, cy - 22);
    Rgb centre = screen.At(cx, cy);
    Rgb body = screen.At(cx, cy + 10);
    // A light square carries no piece, so its centre must be plain grey too.
    if (Near(corner, 200, 200, 200, 0)) return Near(centre, 200, 200, 200, 0) ? Cell::LightSquare : Cell::Unknown;
    if (!Near(corner, 100, 100, 100, 0)) return Cell::Unknown;
    // A dark square is empty only when both its centre and the body point show the bare square
    // colour.
    if (Near(centre, 100, 100, 100, 0) && Near(body, 100, 100, 100, 0)) return Cell::Empty;
    return PieceAround(screen, cx, cy);
}

// Gives 8 lines of 8 characters, top row first, each ended by a newline; '-' marks a light square
// and '?' a cell that could not be read.
std::string BoardText(const Screen& screen) {
    std::string text;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            switch (CellAt(screen, x, y)) {
            case Cell::LightSquare:
                text += '-';
                break;
            case Cell::Empty:
                text += '.';
                break;
            case Cell::WhiteMan:
                text += 'w';
                break;
            case Cell::BlackMan:
                text += 'b';
                break;
            case Cell::WhiteKing:
                text += 'W';
                break;
            case Cell::BlackKing:
                text += 'B';
                break;
            default:
                text += '?';
            }
        }
        text += '\n';
    }
    return text;
}

// ---- Windows read from the X server -------------------------------------------------

Screen CaptureWindow(unsigned long window) {
    // Any failure (no display, no window, a vanished window, no image) gives an empty Screen.
    Screen screen;
    Display* display = XDisplay();
    if (!display || !window) return screen;
    XErrorHandler previous = XSetErrorHandler(XErrorIgnored);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        XSetErrorHandler(previous);
        return screen;
    }
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    // The sync makes any error of XGetImage arrive while the ignoring handler is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image) return screen;
    screen.width = image->width;
    screen.height = image->height;
    screen.rgb.resize((size_t)screen.width * screen.height * 3);
    int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
    // Fast path: 32-bit pixels in least-significant-byte-first order are read straight from the
    // row; any other layout goes through XGetPixel for each pixel.
    bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < screen.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(image->data + (size_t)y * image->bytes_per_line);
        for (int x = 0; x < screen.width; ++x) {
            unsigned long pixel = direct ? row[x] : XGetPixel(image, x, y);
            uint8_t* p = &screen.rgb[((size_t)y * screen.width + x) * 3];
            // Masking and shifting extracts each channel: with a red mask 0xff0000, pixel 0x123456
            // gives red 0x12.
            p[0] = (uint8_t)((pixel & image->red_mask) >> rs);
            p[1] = (uint8_t)((pixel & image->green_mask) >> gs);
            p[2] = (uint8_t)((pixel & image->blue_mask) >> bs);
        }
    }
    XDestroyImage(image);
    return screen;
}

Screen CaptureRootWindow() {
    Display* display = XDisplay();
    if (!display) return Screen();
    return CaptureWindow(DefaultRootWindow(display));
}

// The window's origin is translated into root-window coordinates; its size comes from the window
// attributes.
bool WindowRect(unsigned long window, int* x, int* y, int* width, int* height) {
    Display* display = XDisplay();
    if (!display || !window) return false;
    XErrorHandler previous = XSetErrorHandler(XErrorIgnored);
    XWindowAttributes attributes;
    Window child;
    bool ok = XGetWindowAttributes(display, window, &attributes) &&
              XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    XSetErrorHandler(previous);
    if (!ok) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

// ---- The program ----------------------------------------------------------------------------

GuiProgram::GuiProgram(const std::string& iniText) {
    // mkdtemp replaces the XXXXXX in place inside the string's buffer; without a directory nothing
    // else can run, so the process aborts.
    std::string pattern = (fs::temp_directory_path() / "vorantex-gui-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) abort();
    root_ = pattern;
    fs::create_directories(root_ + "/Program");
    fs::create_directories(root_ + "/Engines");
    CopyInto(GUI_PROGRAM_PATH, root_ + "/Program/VorantexGUI");
    // These files are copied only when they exist next to the built program.
    for (const char* file : {"fly.dat", "move.wav"}) {
        std::string from = std::string(GUI_RUN_PROGRAM_DIR) + "/" + file;
        if (fs::exists(from)) CopyInto(from, root_ + "/Program/" + file);
    }
    // A few engines with distinct names, one library without a name (not
    // listed) and the database stand-in (not an engine).
    for (const char* name : {"TestEngine.dll", "TestEngineRandom.dll", "TestEngineNoName.dll"})
        CopyInto(std::string(HOST_ENGINES_PLUGIN_DIR) + "/" + name, root_ + "/Engines/" + name);
    // Every file of the plugin directory is copied alongside the engines.
    for (const auto& entry : fs::directory_iterator(GUI_PLUGIN_DIR))
        CopyInto(entry.path().string(), root_ + "/Engines/" + entry.path().filename().string());
    // Copied under the name Tabelink.dll, the name the program sees.
    CopyInto(std::string(HOST_ENGINES_PLUGIN_DIR) + "/TabelinkWorking.dll", root_ + "/Engines/Tabelink.dll");
    // Written before Start, so the program reads these settings on its first start.
    if (!iniText.empty()) WriteFile("VorantexGUI.ini", iniText);
}

GuiProgram::~GuiProgram() {
    // Only a child that was started and not yet reaped (status_ below 0) is killed; waitpid then
    // reaps it so no zombie remains. Removing the directory ignores errors through the error_code
    // overload instead of throwing.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

bool GuiProgram::Start(const std::vector<std::string>& extraEnvironment, bool withDisplay) {
    std::string program = ProgramDir();
    std::string errFile = root_ + "/stderr.txt";
    std::string outFile = root_ + "/stdout.txt";
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        // In the child: exit codes 126 and 127 follow the shell's convention for a program that
        // cannot be run or cannot be found.
        if (chdir(program.c_str()) != 0) _exit(126);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        if (out >= 0) dup2(out, 1);
        if (!withDisplay) unsetenv("DISPLAY");
        // putenv keeps the pointer it is given, so each entry is duplicated to outlive this loop.
        for (const std::string& entry : extraEnvironment) putenv(strdup(entry.c_str()));
        execl("./VorantexGUI", "VorantexGUI", (char*)nullptr);
        _exit(127);
    }
    // -1 marks a child that has been started and not reaped; Running and the destructor depend on
    // this.
    status_ = -1;
    // Without a display there is no window to wait for.
    if (!withDisplay) return true;
    long start = NowMs();
    // Polls for the visible window every 50 ms for up to 10 seconds, giving up at once if the
    // child has exited.
    while (NowMs() - start < 10000) {
        if (!Running()) return false;
        window_ = FirstWindowOf(Run("xdotool search --onlyvisible --name " + Quote(TitlePattern("Vorantex GUI")) +
                                    " 2>/dev/null"));
        if (window_) break;
        PauseMs(50);
    }
    if (!window_) return false;
    // Painted: the top left board cell shows the light square's grey.
    return WaitForScreen([](const Screen& s) { return Near(s.At(kOriginX + 3, kOriginY + 3), 200, 200, 200, 0); },
                         10000);
}

// Reaps without blocking and records the exit code, or 128 plus the signal number when killed
// (SIGKILL gives 137); once recorded, every later call returns false.
bool GuiProgram::Running() {
    if (pid_ <= 0) return false;
    if (status_ >= 0) return false;
    int status;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return false;
    }
    return true;
}

// Polls every 20 ms; on timeout the child is killed and recorded as 137, but -1 is returned so a
// timeout differs from any real exit status.
int GuiProgram::WaitForExit(int timeoutMs) {
    long start = NowMs();
    while (Running()) {
        if (NowMs() - start > timeoutMs) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            status_ = 137;
            return -1;
        }
        PauseMs(20);
    }
    return status_;
}

// The child's standard error, redirected to this file by Start; empty when nothing was written.
std::string GuiProgram::Stderr() const {
    std::ifstream in(root_ + "/stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Window 0 means the program's main window found by Start.
Screen GuiProgram::Capture(unsigned long window) const { return CaptureWindow(window ? window : window_); }

Screen GuiProgram::CaptureScreen() const { return CaptureRootWindow(); }

bool GuiProgram::WindowRect(unsigned long window, int* x, int* y, int* width, int* height) const {
    return gui::WindowRect(window, x, y, width, height);
}

// Captures every 50 ms until the test accepts; an empty capture never counts. The test runs at
// least once even with a zero timeout, and last receives the final capture whether or not it
// succeeded.
bool GuiProgram::WaitForScreen(const std::function<bool(const Screen&)>& test, int timeoutMs, Screen* last) {
    long start = NowMs();
    for (;;) {
        Screen screen = Capture();
        bool ok = !screen.Empty() && test(screen);
        if (last) *last = std::move(screen);
        if (ok) return true;
        if (NowMs() - start > timeoutMs) return false;
        PauseMs(50);
    }
}

void GuiProgram::Key(const std::string& keys) const { KeyTo(window_, keys); }

void GuiProgram::KeyTo(unsigned long window, const std::string& keys) const {
    // Sent to the window itself, so no window manager or focus is needed.
    // (A key that closes its window makes xdotool complain about the
    // release it then cannot send; that is harmless.)
    Run("xdotool key --window " + std::to_string(window) + " " + keys + " 2>/dev/null");
    PauseMs(100);
}

void GuiProgram::TypeTo(unsigned long window, const std::string& text) const {
    // Quoted, so the whole text arrives as one argument and is typed as given.
    Run("xdotool type --window " + std::to_string(window) + " " + Quote(text) + " 2>/dev/null");
    PauseMs(100);
}

namespace {

std::string MoveTo(unsigned long window, int x, int y) {
    // Coordinates are relative to the window, not the screen.
    return " mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

// The X server and the program take the events of one xdotool run in
// order, so a run holds a whole gesture; the pause after it lets the
// program draw before the test looks.
void GuiProgram::Click(int x, int y) const {
    Run("xdotool" + MoveTo(window_, x, y) + " click 1");
    PauseMs(100);
}

void GuiProgram::Drag(int fromX, int fromY, int toX, int toY) const {
    // The pointer passes through the midpoint with a short sleep, so the program sees motion
    // between press and release instead of a single jump.
    Run("xdotool" + MoveTo(window_, fromX, fromY) + " mousedown 1" +
        MoveTo(window_, (fromX + toX) / 2, (fromY + toY) / 2) + " sleep 0.05" + MoveTo(window_, toX, toY) +
        " mouseup 1");
    PauseMs(100);
}

void GuiProgram::Menu(int titleX, int downs) const {
    // The open pull-down holds the keyboard, so the keys go to it.
    std::string keys;
    // downs is the number of Down presses made in the pull-down before Return chooses the item.
    for (int i = 0; i < downs; ++i) keys += " Down";
    Run("xdotool" + MoveTo(window_, titleX, kMenuBarHeight / 2) + " click 1 sleep 0.1 key" + keys +
        " Return 2>/dev/null");
    PauseMs(150);
}

// Returns 0 on timeout; after a match it waits a further 200 ms for the window to paint.
unsigned long GuiProgram::WaitForWindow(const std::string& title, int timeoutMs) const {
    long start = NowMs();
    for (;;) {
        unsigned long id =
            FirstWindowOf(Run("xdotool search --onlyvisible --name " + Quote(TitlePattern(title)) + " 2>/dev/null"));
        if (id) {
            PauseMs(200);  // painted
            return id;
        }
        if (NowMs() - start > timeoutMs) return 0;
        PauseMs(50);
    }
}

bool GuiProgram::WindowShown(const std::string& title) const {
    // Looks once, without waiting.
    return FirstWindowOf(Run("xdotool search --onlyvisible --name " + Quote(TitlePattern(title)) + " 2>/dev/null")) != 0;
}

// Sends WM_DELETE_WINDOW as a window manager would for its close button, so the program closes as
// a user would close it even without a window manager.
void GuiProgram::CloseRequest() const {
    Display* display = XDisplay();
    if (!display || !window_) return;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window_, False, NoEventMask, &event);
    XFlush(display);
}

std::string GuiProgram::ReadFile(const std::string& name) const {
    std::ifstream in(ProgramDir() + "/" + name, std::ios::binary);
    // A missing file reads as empty, the same as an empty file.
    if (!in) return "";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void GuiProgram::WriteFile(const std::string& name, const std::string& text) const {
    // Any earlier content is truncated.
    std::ofstream out(ProgramDir() + "/" + name, std::ios::binary | std::ios::trunc);
    out << text;
}

// ---- The main window in this process ---------------------------------------------

bool MainWindowSession::Open(std::string* error) {
    // The window system and the message-box recorder come first; the globals are then reset
    // because sessions share one process and an earlier test may have changed them.
    if (!plat::InitWindowSystem(error)) return false;
    // Records the message boxes shown during the session; Boxes and BoxTexts read them.
    boxes = std::make_unique<plat::MessageBoxRecorder>();
    // What a fresh program starts with.
    SetupMode = false;
    PonderingOn = true;
    MoveSoundOn = false;  // (on in the program: no sound in the tests)
    FlippedView = 0;
    HighlightLastMove = 1;
    HideEvaluation = 0;
    ZeroMatchScore();
    GameRecord = GameRecordState();
    ClearHighlightSquares();
    if (!RegisterMainClass() || !InitInstance()) {
        if (error) *error = "the main window cannot be made";
        return false;
    }
    // Attached to the main window so keyboard shortcuts work as they do in the program.
    accelerators_ = plat::LoadAccelerators(IDR_ACCELERATORS);
    plat::SetAccelerators(accelerators_, MainWindow.load());
    if (!PumpUntil([] { return xev::IsMapped(MainWindow.load()); })) {
        if (error) *error = "the main window is not mapped";
        return false;
    }
    // After mapping, a further 0.1 s of messages lets the first drawing finish.
    plat::ProcessMessages(0.1);
    return true;
}

void MainWindowSession::Close() {
    // Engines are unloaded while the main window still exists, before it is destroyed.
    if (plat::HWND hWnd = MainWindow.load()) {
        UnloadEngines();
        plat::DestroyWindow(hWnd);
    }
    // The quit message of the destroyed window is taken, as the program's
    // message loop takes it.
    if (plat::QuitPosted()) plat::RunMessageLoop(nullptr, nullptr);
    if (accelerators_) plat::DestroyAcceleratorTable(accelerators_);
    accelerators_ = nullptr;
    SetupMode = false;
    boxes.reset();
}

std::vector<plat::MessageBoxRecord> MainWindowSession::Boxes() const {
    // Empty when no session is open.
    return boxes ? boxes->Boxes() : std::vector<plat::MessageBoxRecord>();
}

std::string MainWindowSession::BoxTexts() const {
    std::string all;
    // Joins every box as [caption: text], so a single error box gives "[Error: text]".
    for (const auto& box : Boxes()) all += "[" + box.caption + ": " + box.text + "]";
    return all;
}

bool PumpUntil(const std::function<bool()>& condition, double seconds) {
    // ProcessMessages takes a plain callback with a void* argument; the function is only called
    // through it, never changed, so casting away const is enough.
    auto* f = const_cast<std::function<bool()>*>(&condition);
    return plat::ProcessMessages(
        seconds, [](void* arg) { return (*static_cast<std::function<bool()>*>(arg))(); }, f);
}

namespace {

// The watch: a timer of a helper window (never shown) that runs the action
// once its condition holds.
const uintptr_t kWatchTimer = 77;
// One watch at a time: WatchFor replaces whatever ready condition and action were set before.
std::function<bool()> watchReady;
std::function<void()> watchAction;
bool watchFired = false;

// On each tick of the watch timer the condition is tested. Before running the action the timer is
// killed and the action moved out and cleared, so a nested tick during the action cannot run it
// twice, and an action that calls WatchFor itself keeps its new watch.
plat::LRESULT WatchProc(plat::HWND hWnd, unsigned message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_TIMER && wParam == kWatchTimer) {
        if (watchAction && watchReady && watchReady()) {
            plat::KillTimer(hWnd, kWatchTimer);
            watchFired = true;
            auto action = std::move(watchAction);
            watchAction = nullptr;
            action();
        }
        return 0;
    }
    return plat::DefWindowProc(hWnd, message, wParam, lParam);
}

// Created on first use and again whenever the earlier helper no longer exists.
plat::HWND WatchWindow() {
    static plat::HWND helper = nullptr;
    if (!plat::IsWindow(helper)) {
        plat::RegisterClass(plat::WindowClass{"GuiTestWatch", WatchProc, nullptr, nullptr});
        helper = plat::CreateWindow("GuiTestWatch", "watch", 50, 50);
    }
    return helper;
}

}  // namespace

// Ticks every 20 ms once the message loop runs; the fired flag starts false for each watch.
void WatchFor(std::function<bool()> ready, std::function<void()> action) {
    watchReady = std::move(ready);
    watchAction = std::move(action);
    watchFired = false;
    plat::SetTimer(WatchWindow(), kWatchTimer, 20);
}

// Cancels the watch and reports whether its action ran.
bool StopWatching() {
    plat::KillTimer(WatchWindow(), kWatchTimer);
    watchReady = nullptr;
    watchAction = nullptr;
    return watchFired;
}

// The watch is set before the command because OnCommand may not return while its dialog is open;
// the timer then fires from the message processing inside the command and hands the active dialog
// to the action. Returns whether the action ran.
bool WithDialog(int command, std::function<void(plat::HWND)> action) {
    WatchFor([] { return plat::GetActiveDialog() != nullptr; },
             [action = std::move(action)] { action(plat::GetActiveDialog()); });
    OnCommand(command);
    return StopWatching();
}

// Starts kMenuBarHeight above the client area so the capture includes the menu bar; a failed read
// gives an empty Screen.
Screen CaptureMainWindow() {
    Screen screen;
    plat::HWND hWnd = MainWindow.load();
    plat::RECT client;
    plat::GetClientRect(hWnd, &client);
    // Read through the window system itself, which first draws what is
    // pending and waits until the X server has it; from the menu bar down.
    screen.rgb = plat::ReadClientPixels(hWnd, 0, -kMenuBarHeight, client.right, client.bottom + kMenuBarHeight);
    if (screen.rgb.empty()) return screen;
    screen.width = client.right;
    screen.height = client.bottom + kMenuBarHeight;
    return screen;
}

// Unlike CaptureMainWindow, only the client area is read, without the menu bar.
bool SaveClientPng(plat::HWND window, const std::string& path) {
    plat::RECT client;
    plat::GetClientRect(window, &client);
    Screen screen;
    screen.rgb = plat::ReadClientPixels(window, 0, 0, client.right, client.bottom);
    screen.width = client.right;
    screen.height = client.bottom;
    return screen.SavePng(path);
}

}  // namespace gui
