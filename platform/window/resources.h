// The game host's resources: menus, accelerators, bitmaps, cursors and
// dialog templates under their resource ids, and the command ids of the
// menus. The pictures are drawn in code (artwork.h).
#pragma once

#include "window.h"

// Menus and the accelerator table.
enum : int {
    IDR_MAIN_MENU = 101,
    IDR_SETUP_MENU = 125,
    IDR_ACCELERATORS = 124,
};

// Bitmaps: the pieces are 100 x 50 (piece on black, then its mask).
enum : int {
    IDB_BACKGROUND = 109,  // 128 x 128 pattern
    IDB_WHITE_MAN = 117,
    IDB_WHITE_KING = 116,
    IDB_BLACK_MAN = 115,
    IDB_BLACK_KING = 118,
    IDB_ABOUT = 112,  // 100 x 50
};

// Cursors shown while a piece is dragged.
enum : int {
    IDC_WHITE_MAN = 128,
    IDC_WHITE_KING = 126,
    IDC_BLACK_MAN = 129,
    IDC_BLACK_KING = 127,
};

// Dialogs and their controls (OK is 1 and Cancel 2: plat::IDOK, plat::IDCANCEL).
enum : int {
    IDD_ABOUT = 110,
    IDD_SELECT_ENGINES = 119,
    IDD_OPTIONS = 122,
    IDD_TIME_CONTROL = 123,

    IDC_FIRST_ENGINE = 1013,   // Select engines: drop-down list "First"
    IDC_SECOND_ENGINE = 1014,  // Select engines: drop-down list "Second"
    IDC_BASE_TIME = 1019,      // Time control: "Base time (min)"
    IDC_MEMORY_LIMIT = 1019,   // Options: "Memory limit (MB)"
    IDC_INCREMENT = 1020,      // Time control: "Incremental time (sec)"
    IDC_PONDER = 1021,         // Options: check box "Ponder mode"
};

// Commands of the main menu.
enum : int {
    IDM_LOAD_GAME = 40016,
    IDM_SAVE_GAME = 40017,
    IDM_RESTORE_POSITION = 40027,
    IDM_SAVE_POSITION = 40029,
    IDM_EXIT = 40001,
    IDM_RESET = 40036,
    IDM_NEW_GAME_WHITE = 40034,
    IDM_NEW_GAME_BLACK = 40006,
    IDM_CONTINUE_WHITE = 40007,
    IDM_CONTINUE_BLACK = 40035,
    IDM_ANALYSE = 40031,
    IDM_ENGINES_MATCH = 40037,
    IDM_SETUP_POSITION = 40032,
    IDM_ENGINES = 40030,
    IDM_UNDO_MOVE = 40011,
    IDM_REDO_MOVE = 40012,
    IDM_START_POSITION = 135,
    IDM_FINAL_POSITION = 136,
    IDM_FLIP_VIEW = 40015,
    IDM_HIGHLIGHT_LAST_MOVE = 40018,
    IDM_SOUND = 40026,
    IDM_HIDE_EVALUATION = 40038,
    IDM_TIME_CONTROL = 40013,
    IDM_ENGINE_OPTIONS = 40014,
    IDM_ABOUT = 40002,
};

// Commands of the set-up menu.
enum : int {
    IDM_SETUP_DONE = 40022,
    IDM_SETUP_INITIAL_POSITION = 40020,
    IDM_SETUP_CLEAR_BOARD = 40021,
    IDM_SETUP_WHITE_TO_MOVE = 40024,
    IDM_SETUP_BLACK_TO_MOVE = 40025,
};

namespace plat {

// Each call makes a new object, as the Windows loaders do; null for an
// unknown id.
HMENU LoadMenu(int id);
HACCEL LoadAccelerators(int id);
HBITMAP LoadBitmap(int id);
// A piece cursor by resource id, or a standard one (IDC_ARROW, IDC_WAIT).
HCURSOR LoadCursor(int id);
const DialogTemplate* FindDialogTemplate(int id);
// DialogBox with a dialog of the resources; -1 for an unknown id.
intptr_t DialogBox(int id, HWND owner, DialogProc proc, LPARAM initParam = 0);

// The two author lines of the About dialog.
extern const char* const kAboutLine1;
extern const char* const kAboutLine2;

}  // namespace plat
