// The game host's resource script: menus, accelerators, dialogs, and the
// pictures and cursors by resource id.
#include "resources.h"

#include "artwork.h"

namespace plat {

// Exported through resources.h and also used as labels of the About dialog below.
const char* const kAboutLine1 = "Written by the Vorantex GUI developers.";
const char* const kAboutLine2 = "Questions and reports: the project's issue tracker.";

namespace {

// Read by CreateMenuFromTable. Each MENU_POPUP needs its MENU_END_POPUP, and MENU_END is the only
// stop the builder looks for. A shortcut after a tab is shown only; kAccelerators is what binds
// the key.
const MenuItemDef kMainMenu[] = {
    {MENU_POPUP, "File", 0, 0},
    {MENU_ITEM, "Load game...", IDM_LOAD_GAME, 0},
    {MENU_ITEM, "Save game...", IDM_SAVE_GAME, 0},
    {MENU_SEPARATOR, nullptr, 0, 0},
    {MENU_ITEM, "Restore position", IDM_RESTORE_POSITION, 0},
    {MENU_ITEM, "Save position\tCtrl+S", IDM_SAVE_POSITION, 0},
    {MENU_SEPARATOR, nullptr, 0, 0},
    {MENU_ITEM, "Exit", IDM_EXIT, 0},
    {MENU_END_POPUP, nullptr, 0, 0},
    {MENU_POPUP, "Game", 0, 0},
    {MENU_ITEM, "Reset", IDM_RESET, 0},
    {MENU_ITEM, "New game as white", IDM_NEW_GAME_WHITE, 0},
    {MENU_ITEM, "New game as black", IDM_NEW_GAME_BLACK, 0},
    {MENU_ITEM, "Continue as white", IDM_CONTINUE_WHITE, 0},
    {MENU_ITEM, "Continue as black", IDM_CONTINUE_BLACK, 0},
    {MENU_ITEM, "Analyse\tF9", IDM_ANALYSE, 0},
    {MENU_ITEM, "Engines match", IDM_ENGINES_MATCH, 0},
    {MENU_SEPARATOR, nullptr, 0, 0},
    {MENU_ITEM, "Setup position\tAlt+S", IDM_SETUP_POSITION, 0},
    {MENU_SEPARATOR, nullptr, 0, 0},
    {MENU_ITEM, "Engines...", IDM_ENGINES, 0},
    {MENU_END_POPUP, nullptr, 0, 0},
    {MENU_POPUP, "Edit", 0, 0},
    {MENU_ITEM, "Undo move\tDel", IDM_UNDO_MOVE, 0},
    {MENU_ITEM, "Redo move\tIns", IDM_REDO_MOVE, 0},
    {MENU_ITEM, "Start position\tHome", IDM_START_POSITION, 0},
    {MENU_ITEM, "Final position\tEnd", IDM_FINAL_POSITION, 0},
    {MENU_END_POPUP, nullptr, 0, 0},
    {MENU_POPUP, "Options", 0, 0},
    {MENU_ITEM, "Flip view\tCtrl+F", IDM_FLIP_VIEW, MF_CHECKABLE},
    {MENU_ITEM, "Highlight last move", IDM_HIGHLIGHT_LAST_MOVE, MF_CHECKED},
    {MENU_ITEM, "Sound", IDM_SOUND, MF_CHECKED},
    {MENU_ITEM, "Hide evaluation", IDM_HIDE_EVALUATION, MF_CHECKABLE},
    {MENU_ITEM, "Time control...", IDM_TIME_CONTROL, 0},
    {MENU_ITEM, "Engine options...", IDM_ENGINE_OPTIONS, 0},
    {MENU_END_POPUP, nullptr, 0, 0},
    {MENU_POPUP, "Help", 0, 0},
    {MENU_ITEM, "About", IDM_ABOUT, 0},
    {MENU_END_POPUP, nullptr, 0, 0},
    {MENU_END, nullptr, 0, 0},
};

// Both side-to-move items are check boxes, with White marked at first. Marks change only through
// CheckMenuItem, since a click leaves them as they are.
const MenuItemDef kSetupMenu[] = {
    {MENU_POPUP, "Setup menu", 0, 0},
    {MENU_ITEM, "Done", IDM_SETUP_DONE, 0},
    {MENU_ITEM, "Initial position", IDM_SETUP_INITIAL_POSITION, 0},
    {MENU_ITEM, "Clear board", IDM_SETUP_CLEAR_BOARD, 0},
    {MENU_SEPARATOR, nullptr, 0, 0},
    {MENU_ITEM, "White to move", IDM_SETUP_WHITE_TO_MOVE, MF_CHECKED},
    {MENU_ITEM, "Black to move", IDM_SETUP_BLACK_TO_MOVE, MF_CHECKABLE},
    {MENU_END_POPUP, nullptr, 0, 0},
    {MENU_END, nullptr, 0, 0},
};

// Matched in order with exact modifiers, so 'S' with Ctrl and 'S' with Alt are separate commands.
// Each entry matches a shortcut shown in kMainMenu.
const AccelDef kAccelerators[] = {
    {FVIRTKEY, VK_END, IDM_FINAL_POSITION},
    {FVIRTKEY, VK_INSERT, IDM_REDO_MOVE},
    {FVIRTKEY, VK_HOME, IDM_START_POSITION},
    {FVIRTKEY, VK_DELETE, IDM_UNDO_MOVE},
    {FVIRTKEY | FCONTROL, 'S', IDM_SAVE_POSITION},
    {FVIRTKEY, VK_F9, IDM_ANALYSE},
    {FVIRTKEY | FALT, 'S', IDM_SETUP_POSITION},
    {FVIRTKEY | FCONTROL, 'F', IDM_FLIP_VIEW},
};

// Fields after the text are x, y, width and height in dialog pixels. The last field is the bitmap,
// filled in only for the About picture.
const DialogControl kTimeControlControls[] = {
    {CTRL_STATIC, IDC_STATIC, "Base time (min)", 12, 16, 170, 24, nullptr},
    {CTRL_EDIT, IDC_BASE_TIME, "", 190, 14, 90, 28, nullptr},
    {CTRL_STATIC, IDC_STATIC, "Incremental time (sec)", 12, 54, 170, 24, nullptr},
    {CTRL_EDIT, IDC_INCREMENT, "", 190, 52, 90, 28, nullptr},
    {CTRL_BUTTON, IDOK, "OK", 50, 100, 100, 30, nullptr},
    {CTRL_BUTTON, IDCANCEL, "Cancel", 160, 100, 100, 30, nullptr},
};

// One numeric edit and one check box, with the same OK and Cancel ids as the other dialogs.
const DialogControl kOptionsControls[] = {
    {CTRL_STATIC, IDC_STATIC, "Memory limit (MB)", 12, 16, 170, 24, nullptr},
    {CTRL_EDIT, IDC_MEMORY_LIMIT, "", 190, 14, 90, 28, nullptr},
    {CTRL_CHECKBOX, IDC_PONDER, "Ponder mode", 12, 52, 200, 26, nullptr},
    {CTRL_BUTTON, IDOK, "OK", 50, 100, 100, 30, nullptr},
    {CTRL_BUTTON, IDCANCEL, "Cancel", 160, 100, 100, 30, nullptr},
};

// Two drop-down lists whose choices are filled in at run time.
const DialogControl kSelectEnginesControls[] = {
    {CTRL_STATIC, IDC_STATIC, "First", 12, 16, 70, 24, nullptr},
    {CTRL_COMBO, IDC_FIRST_ENGINE, "", 90, 14, 280, 28, nullptr},
    {CTRL_STATIC, IDC_STATIC, "Second", 12, 54, 70, 24, nullptr},
    {CTRL_COMBO, IDC_SECOND_ENGINE, "", 90, 52, 280, 28, nullptr},
    {CTRL_BUTTON, IDOK, "OK", 80, 100, 100, 30, nullptr},
    {CTRL_BUTTON, IDCANCEL, "Cancel", 200, 100, 100, 30, nullptr},
};

// The About picture is made on first use (it needs no display, only memory).
DialogControl aboutControls[] = {
    {CTRL_PICTURE, IDC_STATIC, "", 14, 16, kAboutWidth, kAboutHeight, nullptr},
    {CTRL_STATIC, IDC_STATIC, "Vorantex GUI 1.27", 130, 14, 420, 24, nullptr},
    {CTRL_STATIC, IDC_STATIC, kAboutLine1, 130, 40, 420, 22, nullptr},
    {CTRL_STATIC, IDC_STATIC, kAboutLine2, 130, 62, 420, 22, nullptr},
    {CTRL_BUTTON, IDOK, "OK", 230, 100, 100, 30, nullptr},
};

// The counts 6, 5, 6 and 5 must equal the lengths of the control arrays, as the template takes
// them as given.
const DialogTemplate kTimeControl = {"Time control", 300, 145, kTimeControlControls, 6};
const DialogTemplate kOptions = {"Options", 300, 145, kOptionsControls, 5};
const DialogTemplate kSelectEngines = {"Select engines...", 385, 145, kSelectEnginesControls, 6};
// This template and aboutControls are not const, because FindDialogTemplate writes the picture
// into them.
DialogTemplate about = {"About", 565, 145, aboutControls, 5};

// The pixel vector lives only until this call returns.
HBITMAP BitmapOf(const std::vector<uint8_t>& rgb, int w, int h) { return CreateBitmapFromRGB(w, h, rgb.data()); }

// The hot spot is the centre (kCursorSize / 2 on each axis), so the piece sits under the pointer.
// CreateCursorFromRGBA copies the pixels, so the temporary vector may go.
HCURSOR CursorOf(PieceArt piece) {
    std::vector<uint8_t> rgba = MakePieceCursor(piece);
    return CreateCursorFromRGBA(kCursorSize, kCursorSize, rgba.data(), kCursorSize / 2, kCursorSize / 2);
}

}  // namespace

// Each call builds a new menu, which the caller frees with DestroyMenu.
HMENU LoadMenu(int id) {
    if (id == IDR_MAIN_MENU) return CreateMenuFromTable(kMainMenu);
    if (id == IDR_SETUP_MENU) return CreateMenuFromTable(kSetupMenu);
    return nullptr;
}

HACCEL LoadAccelerators(int id) {
    if (id != IDR_ACCELERATORS) return nullptr;
    // The entry count comes from the array size, so entries can be added without another change.
    return CreateAcceleratorTable(kAccelerators, (int)(sizeof kAccelerators / sizeof kAccelerators[0]));
}

// Every call draws the picture afresh. The background is a kPatternSize square; pieces share
// kPieceBitmapWidth by kPieceBitmapHeight.
HBITMAP LoadBitmap(int id) {
    switch (id) {
    case IDB_BACKGROUND:
        return BitmapOf(MakeBackgroundPattern(), kPatternSize, kPatternSize);
    case IDB_WHITE_MAN:
        return BitmapOf(MakePieceBitmap(kArtWhiteMan), kPieceBitmapWidth, kPieceBitmapHeight);
    case IDB_WHITE_KING:
        return BitmapOf(MakePieceBitmap(kArtWhiteKing), kPieceBitmapWidth, kPieceBitmapHeight);
    case IDB_BLACK_MAN:
        return BitmapOf(MakePieceBitmap(kArtBlackMan), kPieceBitmapWidth, kPieceBitmapHeight);
    case IDB_BLACK_KING:
        return BitmapOf(MakePieceBitmap(kArtBlackKing), kPieceBitmapWidth, kPieceBitmapHeight);
    case IDB_ABOUT:
        return BitmapOf(MakeAboutPicture(), kAboutWidth, kAboutHeight);
    default:
        return nullptr;
    }
}

HCURSOR LoadCursor(int id) {
    switch (id) {
    case IDC_WHITE_MAN:
        return CursorOf(kArtWhiteMan);
    case IDC_WHITE_KING:
        return CursorOf(kArtWhiteKing);
    case IDC_BLACK_MAN:
        return CursorOf(kArtBlackMan);
    case IDC_BLACK_KING:
        return CursorOf(kArtBlackKing);
    default:
        // Other ids go to the standard cursors, which give null for anything but IDC_WAIT and
        // IDC_ARROW.
        return LoadStandardCursor(id);
    }
}

const DialogTemplate* FindDialogTemplate(int id) {
    switch (id) {
    case IDD_TIME_CONTROL:
        return &kTimeControl;
    case IDD_OPTIONS:
        return &kOptions;
    case IDD_SELECT_ENGINES:
        return &kSelectEngines;
    case IDD_ABOUT:
        // The About bitmap is made on the first request and kept for later openings.
        if (!aboutControls[0].bitmap) aboutControls[0].bitmap = LoadBitmap(IDB_ABOUT);
        return &about;
    default:
        return nullptr;
    }
}

// Looks up the template by id; for a known id the result is that of the template overload.
intptr_t DialogBox(int id, HWND owner, DialogProc proc, LPARAM initParam) {
    const DialogTemplate* dialog = FindDialogTemplate(id);
    if (!dialog) return -1;
    return DialogBox(dialog, owner, proc, initParam);
}

}  // namespace plat
