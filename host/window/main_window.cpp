// The main window: entry, window procedure, painting and dragging.
#include "main_window.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "board.h"
#include "board_view.h"
#include "commands.h"
#include "engine_host.h"
#include "game_context.h"
#include "match_state.h"
#include "message_queue.h"
#include "play.h"
#include "play_flags.h"
#include "resources.h"
#include "settings.h"

using namespace plat;

std::atomic<HWND> MainWindow{nullptr};
HMENU MainMenu = nullptr;
HMENU SetupMenu = nullptr;
int DragColumn = 0;
int DragRow = 0;

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kClockColor = RGB(25, 50, 255);
const COLORREF kNameColor = RGB(100, 100, 255);

// ---- The host's hooks -------------------------------------------------------------

// Engine threads: a message waits in the engine host's queue.
void WakeMainWindow() {
    HWND hWnd = MainWindow.load();
    if (hWnd) PostMessage(hWnd, WM_ENGINE_QUEUE, 0, 0);
}

void SetClockTimerOfWindow(int delayMs) {
    HWND hWnd = MainWindow.load();
    if (hWnd) SetTimer(hWnd, kClockTimerId, delayMs > 0 ? (unsigned)delayMs : 1u);
}

void ShowEngineCursor(bool wait) { SetCursor(LoadStandardCursor(wait ? IDC_WAIT : IDC_ARROW)); }

// The whole window painted before this returns (a box about to open).
void PaintMainWindowNow() {
    InvalidateMainWindow();
    if (HWND hWnd = MainWindow.load()) UpdateWindow(hWnd);
}

// Message boxes open below everything the window draws (the board frame
// ends with the score line and the set-up palette at y = 500), so the board,
// the names and the clocks stay in view while a box is open.
const int kMessageBoxTop = kBoardOrigin + 510;

// ---- Painting helpers ----------------------------------------------------------------

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
    RECT rect = {left, top, right, bottom};
    FillRect(dc, &rect, brush);
}

// A clock text over a cell wide enough for any clock text, cleared with the
// background first, so a shorter text leaves nothing of the one before.
void DrawClockText(HDC dc, int x, int y, const char* text) {
    int width = TextWidth(dc, "-8888:88") + 4;
    int textWidth = TextWidth(dc, text);
    if (textWidth > width) width = textWidth;
    Fill(dc, x, y, x + width, y + TextHeight(dc), BackgroundBrush);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    TextOut(dc, x, y, text);
    SetBkMode(dc, oldMode);
}

// One player's line: White at y = 420 and Black at y = -30, exchanged when
// the board is shown flipped. The line is cleared on every paint, so the
// name of an engine that has been unloaded does not stay on the screen; the
// clearing starts a little left of the text, as the first glyph of a name
// may reach a pixel or two past the point where the text starts.
void DrawPlayerLine(HDC dc, int y, EngineSlot* slot) {
    Fill(dc, 140, y, 500, y + 25, BackgroundBrush);
    const char* name = nullptr;
    if (slot) {
        name = slot->name;
    } else if (VsEngineMode.load()) {
        name = "Human";
    }
    if (name) TextOut(dc, 150, y, name);
}

void PaintMainWindow(HWND hWnd) {
    HDC dc = BeginPaint(hWnd);
    SetViewportOrgEx(dc, kBoardOrigin, kBoardOrigin);
    if (!PieceMemoryDC) PieceMemoryDC = CreateCompatibleDC(dc);

    PaintBoardCells(dc);
    if (SetupMode) PaintSetupPalette(dc);

    // Every text area is cleared before its text is drawn (a repaint does
    // not erase the window).
    Fill(dc, 500, 80, 600, 180, BackgroundBrush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    TextOut(dc, 500, 80, "Best move:");
    TextOut(dc, 500, 100, "Score:");
    TextOut(dc, 500, 120, "Depth:");
    TextOut(dc, 500, 140, "Speed:");
    TextOut(dc, 500, 160, "Current:");

    // The values of the last report; where none are shown the old ones are
    // cleared, so a repaint without a game, match or analysis (or with the
    // evaluation hidden) shows the labels alone.
    if (HideEvaluation || !AnyEngineModeOn()) {
        Fill(dc, 600, 80, 2000, 105, BackgroundBrush);
        Fill(dc, 600, 105, 2000, 180, BackgroundBrush);
    } else if (SearchInfo.textForm) {
        DrawSearchInfoText();
    } else {
        DrawSearchInfo();
    }

    if (MatchMode.load() || MatchScore.wins != 0 || MatchScore.losses != 0 || MatchScore.draws != 0) {
        char text[16];
        Fill(dc, 200, 450, 320, 475, BackgroundBrush);
        SetTextColor(dc, kBlack);
        snprintf(text, sizeof text, "+%d", (int)MatchScore.wins);
        TextOut(dc, 200, 450, text);
        snprintf(text, sizeof text, "-%d", (int)MatchScore.losses);
        TextOut(dc, 240, 450, text);
        snprintf(text, sizeof text, "=%d", (int)MatchScore.draws);
        TextOut(dc, 280, 450, text);
    } else if (!SetupMode) {
        // A score set back to zero leaves no line behind (in set-up the
        // palette stands there).
        Fill(dc, 200, 450, 320, 475, BackgroundBrush);
    }

    SetTextColor(dc, kNameColor);
    int whiteY = FlippedView ? -30 : 420;
    int blackY = FlippedView ? 420 : -30;
    DrawPlayerLine(dc, whiteY, WhiteSlot);
    DrawPlayerLine(dc, blackY, BlackSlot);

    Fill(dc, 500, 300, 600, 360, BackgroundBrush);
    SetTextColor(dc, kClockColor);
    TextOut(dc, 500, FlippedView ? 300 : 330, "White time:");
    TextOut(dc, 500, FlippedView ? 330 : 300, "Black time:");
    DrawClockTexts(dc);

    EndPaint(hWnd, dc);
}

// The search values, with their two areas cleared first.
struct SearchValues {
    const char* bestLine;
    const char* score;
    const char* depth;
    const char* speed;
    const char* current;
};

bool SearchValuesShown() { return !HideEvaluation && AnyEngineModeOn(); }

void DrawSearchValues(const SearchValues& values) {
    HWND hWnd = MainWindow.load();
    if (!hWnd) return;
    HDC dc = GetDC(hWnd);
    SetViewportOrgEx(dc, kBoardOrigin, kBoardOrigin);
    Fill(dc, 600, 80, 2000, 105, BackgroundBrush);
    Fill(dc, 600, 105, 2000, 180, BackgroundBrush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    if (values.bestLine && *values.bestLine) TextOut(dc, 600, 80, values.bestLine);
    TextOut(dc, 600, 100, values.score);
    TextOut(dc, 600, 120, values.depth);
    TextOut(dc, 600, 140, values.speed);
    if (values.current && *values.current) TextOut(dc, 600, 160, values.current);
    ReleaseDC(hWnd, dc);
}

// ---- Engine messages ------------------------------------------------------------------

// Takes every message of the engine host's queue and hands each to the
// window procedure as WM_USER+1, +2 or +3 (wParam the slot it came from,
// lParam the message).
void DrainEngineMessages(HWND hWnd) {
    HostMessage message;
    EngineSlot* from = nullptr;
    while (GetEngineMessage(&message, 0, &from)) {
        SendMessage(hWnd, message.message, (WPARAM)from, (LPARAM)&message);
        if (!IsWindow(hWnd)) return;
    }
}

// ---- Dragging ---------------------------------------------------------------------------

void OnLeftButtonDown(HWND hWnd, LPARAM position) {
    if (!(VsEngineMode.load() || SetupMode || AnalysisMode.load())) return;
    int column, row;
    if (!CellFromPoint(position, SetupMode, &column, &row)) return;
    DragColumn = column;
    DragRow = row;
    if (SetupMode && row == kPaletteRow) {
        int art = PaletteArtIndex(column);
        if (art < 0) return;
        SetCursor(PieceCursors[art]);
        SetCapture(hWnd);
        return;
    }
    BoardCell* cell = PieceAtCell(column, row);
    if (!cell) return;
    SetCapture(hWnd);
    int art = PieceArtIndex(cell->flags);
    if (art >= 0) SetCursor(PieceCursors[art]);
    // The piece is lifted: its square shows empty while it is dragged.
    HDC dc = GetDC(hWnd);
    SetViewportOrgEx(dc, kBoardOrigin, kBoardOrigin);
    RECT rect = CellScreenRect(column, row);
    FillRect(dc, &rect, DarkBrush);
    ReleaseDC(hWnd, dc);
}

void OnLeftButtonUp(HWND hWnd, LPARAM position) {
    if (GetCapture() != hWnd) return;
    ReleaseCapture();
    SetCursor(LoadStandardCursor(IDC_ARROW));
    int column, row;
    if (!CellFromPoint(position, SetupMode, &column, &row) || row == kPaletteRow) {
        InvalidateMainWindow();  // the piece goes back where it was
        return;
    }
    if (SetupMode) {
        SetupDrop(DragColumn, DragRow, column, row);
        InvalidateMainWindow();
    } else {
        HumanMove(DragColumn, DragRow, column, row);
    }
}

void OnClockTimer(HWND hWnd) {
    HDC dc = GetDC(hWnd);
    SetViewportOrgEx(dc, kBoardOrigin, kBoardOrigin);
    SetTextColor(dc, kClockColor);
    int delay = DrawClockTexts(dc);
    ReleaseDC(hWnd, dc);
    SetTimer(hWnd, kClockTimerId, delay > 0 ? (unsigned)delay : 1u);
}

// Clamps a value read from the settings file to the range the dialogs keep.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

}  // namespace

// ---- Painting -------------------------------------------------------------------------------

int DrawClockTexts(HDC dc) {
    ClockTexts texts;
    int delay = DrawClocks(&texts);
    if (texts.analysis) {
        DrawClockText(dc, 600, 300, texts.analysisText);
    } else {
        DrawClockText(dc, 600, FlippedView ? 300 : 330, texts.whiteText);
        DrawClockText(dc, 600, FlippedView ? 330 : 300, texts.blackText);
    }
    return delay;
}

void DrawSearchInfo() {
    if (!SearchValuesShown()) return;
    char score[16], depth[16], speed[16];
    snprintf(score, sizeof score, "%d", (int)SearchInfo.score);
    snprintf(depth, sizeof depth, "%d", (int)SearchInfo.depth);
    if (SearchInfo.speed == 0)
        snprintf(speed, sizeof speed, "---");
    else
        snprintf(speed, sizeof speed, "%d", (int)SearchInfo.speed);
    DrawSearchValues({SearchInfo.bestLine, score, depth, speed, SearchInfo.currentMove});
}

void DrawSearchInfoText() {
    if (!SearchValuesShown()) return;
    DrawSearchValues(
        {SearchInfo.bestLine, SearchInfo.scoreText, SearchInfo.depthText, SearchInfo.speedText, SearchInfo.currentMove});
}

void InvalidateMainWindow() {
    HWND hWnd = MainWindow.load();
    if (hWnd) InvalidateRect(hWnd, nullptr, false);
}

// ---- The window procedure ---------------------------------------------------------------------

LRESULT MainWndProc(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        LoadSettings(kSettingsFileName);
        return 0;
    case WM_DESTROY:
        SaveSettings();
        MainWindow.store(nullptr);
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        UnloadEngines();
        return DefWindowProc(hWnd, message, wParam, lParam);
    case WM_PAINT:
        PaintMainWindow(hWnd);
        return 0;
    case WM_COMMAND:
        OnCommand((int)LOWORD(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kClockTimerId) OnClockTimer(hWnd);
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(hWnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnLeftButtonUp(hWnd, lParam);
        return 0;
    case WM_ENGINE_MOVE:
        // The mode decides who gets the move; the window is repainted after
        // a move. A null text moves nothing and is not repainted for; from
        // the engine to move it leaves the game or match standing still.
        if (lParam) HandleEngineMoveMessage(reinterpret_cast<HostMessage*>(lParam), reinterpret_cast<EngineSlot*>(wParam));
        return 0;
    case WM_SEARCH_INFO:
        DrawSearchInfo();
        return 0;
    case WM_SEARCH_INFO_TEXT:
        DrawSearchInfoText();
        return 0;
    case WM_ENGINE_QUEUE:
        DrainEngineMessages(hWnd);
        return 0;
    default:
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

// ---- Start-up ----------------------------------------------------------------------------------

bool RegisterMainClass() {
    LoadBoardResources();
    if (!MainMenu) MainMenu = LoadMenu(IDR_MAIN_MENU);
    WindowClass windowClass = {kMainWindowClass, MainWndProc, BackgroundBrush, MainMenu};
    return RegisterClass(windowClass);
}

void ConnectHostToWindow() {
    CoalescePostedMessage(WM_ENGINE_QUEUE);
    SetHostMessageWakeHook(WakeMainWindow);
    SetRepaintHandler(InvalidateMainWindow);
    SetRepaintNowHandler(PaintMainWindowNow);
    SetEngineCursorHook(ShowEngineCursor);
    PlayPort port = {SetClockTimerOfWindow, nullptr, nullptr};
    SetPlayPort(&port);
}

bool InitInstance() {
    HWND hWnd = CreateWindow(kMainWindowClass, kMainWindowTitle);
    if (!hWnd) return false;
    MainWindow.store(hWnd);
    SetMessageBoxTop(hWnd, kMessageBoxTop);
    LoadBoardResources();
    MainMenu = GetMenu(hWnd);
    if (!SetupMenu) SetupMenu = LoadMenu(IDR_SETUP_MENU);

    // The settings file was loaded by the creation message. Values beyond
    // what the dialogs accept are held to the same ranges, so every product
    // taken of them (clocks, increments, memory sizes) fits in 32 bits.
    ReadHostSettings();
    MemoryLimitMb = Clamp(MemoryLimitMb, 0, kMaxMemoryLimitMb);
    BaseTimeMinutes = Clamp(BaseTimeMinutes, 0, kMaxBaseTimeMinutes);
    IncrementMs = Clamp(IncrementMs, 0, kMaxIncrementSeconds * 1000);

    ConnectHostToWindow();
    SetInitialPosition();
    ShowWindow(hWnd, SW_SHOWMAXIMIZED);
    UpdateWindow(hWnd);
    return true;
}

int WinMain() {
    std::string error;
    if (!InitWindowSystem(&error)) {
        fprintf(stderr,
                "VorantexGUI: cannot open a window: %s.\n"
                "VorantexGUI is a windowed program and needs an X display (run it on a desktop, "
                "or under xvfb-run).\n",
                error.c_str());
        return 1;
    }
    // Boxes of the host and of its plug-ins are shown by the window thread;
    // a box raised on an engine thread is queued there and never blocks it.
    InstallWindowMessageBoxes();
    BindEndgameDatabase();
    if (!RegisterMainClass()) {
        fprintf(stderr, "VorantexGUI: the window class \"%s\" cannot be registered.\n", kMainWindowClass);
        return 1;
    }
    if (!InitInstance()) {
        fprintf(stderr, "VorantexGUI: the main window cannot be created.\n");
        return 1;
    }
    HACCEL accelerators = LoadAccelerators(IDR_ACCELERATORS);
    int exitCode = RunMessageLoop(accelerators, MainWindow.load());
    DestroyAcceleratorTable(accelerators);
    return exitCode;
}
