// The game host's main window: the program entry and message loop, the
// window class, the window procedure, the painting of the board, the search
// information, the match score, the player names and the clocks, and the
// dragging of pieces. The commands of the menus and their dialogs are in
// commands.h. Window thread only, except where a comment says otherwise.
#pragma once

#include <atomic>

#include "window.h"

// The window class and the title.
inline constexpr const char* kMainWindowClass = "MainWndClass";
inline constexpr const char* kMainWindowTitle = "Vorantex GUI";

enum : unsigned {
    // The engine host has queued messages (posted from engine threads by the
    // queue's wake hook, coalesced, so a flood of reports keeps at most one
    // waiting).
    WM_ENGINE_QUEUE = plat::WM_USER + 16,
};

// The clock timer (re-armed at each tick with the delay DrawClocks gives).
enum : uintptr_t { kClockTimerId = 1 };

// The main window; null before it exists and after it is destroyed. Read by
// the engine queue's wake hook on engine threads.
extern std::atomic<plat::HWND> MainWindow;
// The main menu bar (the window class's menu) and the set-up menu bar.
extern plat::HMENU MainMenu;
extern plat::HMENU SetupMenu;
// The drag origin in board terms (CellTable column and row); row 9 is the
// set-up palette.
extern int DragColumn;
extern int DragRow;

// The program: opens the display, binds the endgame database, registers the
// window class, creates the window, loads the accelerators and runs the
// message loop. Returns the quit message's code (0), or 1 with a message on
// standard error when there is no display or the window cannot be made.
int WinMain();

// Registers "MainWndClass" (the background pattern, the main menu and
// MainWndProc). False when it cannot be registered.
bool RegisterMainClass();
// Creates the main window (which loads the settings), reads the settings,
// loads the drawing resources and menus, sets the initial position and shows
// the window maximised. False when the window cannot be created.
bool InitInstance();
// Connects the host's core to this window: the engine queue's wake hook,
// the repaint request, the clock timer, the wait cursor. Done by
// InitInstance once the window exists.
void ConnectHostToWindow();

plat::LRESULT MainWndProc(plat::HWND hWnd, unsigned message, plat::WPARAM wParam, plat::LPARAM lParam);

// Marks the whole window for repainting without erasing it.
void InvalidateMainWindow();

// The search values of the last report, numeric or text form, at x = 600
// (nothing when "Hide evaluation" is on or no game, match or analysis runs).
void DrawSearchInfo();
void DrawSearchInfoText();

// The clock texts of DrawClocks drawn at x = 600 into a context whose origin
// is set; returns the delay to the next change of the running clock.
int DrawClockTexts(plat::HDC dc);
