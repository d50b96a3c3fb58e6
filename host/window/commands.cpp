// The menu commands and the dialogs.
#include "commands.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "board.h"
#include "board_view.h"
#include "engine_host.h"
#include "game_record.h"
#include "highlight.h"
#include "main_window.h"
#include "match.h"
#include "match_state.h"
#include "platform.h"
#include "play.h"
#include "play_flags.h"
#include "resources.h"
#include "rules.h"
#include "settings.h"

using namespace plat;

namespace {

// Compared with the board's position string to tell whether the board stands at the initial
// position; nothing else uses it.
const char* const kInitialPositionString = "bbbbbbbbbbbb........wwwwwwwwwwwww";
// Both paths are relative to the working folder. The pattern lists the plug-in files for the
// Select engines dialog, and the folder is the prefix of each plug-in's load path.
const char* const kEnginesPattern = "..\\Engines\\*.dll";
const char* const kEnginesFolder = "..\\Engines\\";
// The path of a plug-in: the folder and at most 244 more characters.
enum { kPluginPathSize = 256 };

void ErrorBox(const char* text, const char* caption) { plat::MessageBox(text, caption, MB_OK | MB_ICONERROR); }

void Invalidate() { InvalidateMainWindow(); }

void ZeroScore() { ZeroMatchScore(); }

// The handle is read atomically and may be null; SetupDone and Exit check it before use.
HWND Window() { return MainWindow.load(); }

// A command of the analysis: false (after saying so) when none runs.
bool NeedsAnalysis() {
    if (AnalysisMode.load() && WhiteSlot) return true;
    ErrorBox("This action available only in analyse mode", "Error");
    return false;
}

void StopAnalysis() {
    // With no engine loaded there is nothing to stop.
    if (WhiteSlot) StopEngineThink(WhiteSlot);
}

void RestartAnalysis() {
    // Used after every record step: it hands the engine the board as it now stands, starts the
    // analysis again and resets the move start tick so the clock counts from the new position.
    EngineSlot* engine = WhiteSlot;
    if (!engine) return;
    char position[kPositionStringSize];
    BoardToPositionString(position);
    engine->EI_SetupBoard(position);
    StartAnalyse(engine);
    MoveStartTick = PlayTickCount();
    CheckHumanCanMove();
    Invalidate();
    SetClockTimer(1000);
}

// A new, empty game record that begins at the board's position (the
// initial position gives a record without a start position text).
void NewGameRecordAtBoard() {
    char position[kPositionStringSize];
    BoardToPositionString(position);
    NewGameRecord(strcmp(position, kInitialPositionString) == 0 ? nullptr : position);
}

void NewGame(bool humanPlaysWhite) {
    // The score is zeroed and engines unloaded before anything else, so a refused start leaves no
    // engine of an earlier game or analysis loaded.
    ZeroScore();
    UnloadEngines();
    // An empty name means no first engine was chosen in the dialog or read from the settings.
    if (FirstEngineFileName[0]) {
        NewGameRecord(nullptr);
        StartGameVsEngine(FirstEngineFileName, humanPlaysWhite);
    } else {
        // The record is emptied, but it begins where the board stands, so
        // the record's stepping and the game file keep matching the board.
        NewGameRecordAtBoard();
        ErrorBox("You must choose engine first", "Error");
    }
    Invalidate();
}

void ContinueGame(bool humanPlaysWhite) {
    ZeroScore();
    UnloadEngines();
    if (FirstEngineFileName[0]) {
        // In set-up mode the game starts from the board as it stands and
        // goes on with the current record.
        SetupMode = true;
        StartGameVsEngine(FirstEngineFileName, humanPlaysWhite);
        SetupMode = false;
    } else {
        ErrorBox("You must choose engine first", "Error");
    }
    Invalidate();
}

void Analyse() {
    ZeroScore();
    UnloadEngines();
    // The first engine's name is passed even when empty; WhiteSlot is used as the analysing engine
    // only after the load reports success.
    if (LoadAnalysisEngine(FirstEngineFileName)) {
        EngineSlot* engine = WhiteSlot;
        // AnalysisMode together with WhiteSlot is what NeedsAnalysis tests before the record
        // steps.
        AnalysisMode.store(true);
        CheckHumanCanMove();
        char position[kPositionStringSize];
        BoardToPositionString(position);
        engine->EI_SetupBoard(position);
        MoveStartTick = PlayTickCount();
        StartAnalyse(engine);
        SetClockTimer(1000);
    }
    Invalidate();
}

void EnginesMatch() {
    UnloadEngines();
    // A match needs both names. Either one empty gives the error and nothing starts, though the
    // engines are already unloaded.
    if (FirstEngineFileName[0] && SecondEngineFileName[0]) {
        StartMatch(FirstEngineFileName, SecondEngineFileName);
    } else {
        ErrorBox("You must choose engines first", "Error");
    }
    Invalidate();
}

void StepRecord(int id) {
    // The four record steps act only during an analysis: stop the engine, move through the record,
    // then restart it at the new position.
    if (!NeedsAnalysis()) return;
    switch (id) {
    case IDM_UNDO_MOVE:
        // At index 0 the error returns before the engine is stopped, so the analysis goes on
        // unchanged.
        if (GameRecord.index == 0) {
            ErrorBox("Start position reached", "Error");
            return;
        }
        Sleep(50);
        StopAnalysis();
        StepBack();
        break;
    case IDM_REDO_MOVE:
        // An index equal to the record's count means the board already stands after the last move.
        if (GameRecord.index == GameRecordCount()) {
            ErrorBox("Final position reached", "Error");
            return;
        }
        Sleep(50);
        StopAnalysis();
        StepForward();
        break;
    case IDM_START_POSITION:
        StopAnalysis();
        GoToStart();
        break;
    case IDM_FINAL_POSITION:
        StopAnalysis();
        GoToEnd();
        break;
    default:
        // Any other id returns without restarting the analysis.
        return;
    }
    RestartAnalysis();
}

// Toggles a view or play option and its check mark.
template <typename Flag>
void Toggle(Flag& flag, int id) {
    // For a uint8_t the ! operator gives 0 or 1, and for a bool false or true, so the flag only
    // ever holds two values and the check mark follows it.
    flag = !flag;
    CheckMenuItem(MainMenu, id, flag ? MF_CHECKED : MF_UNCHECKED);
}

void EnterSetup() {
    // The highlight is cleared and engines unloaded before the set-up menu replaces the main menu;
    // from here OnCommand passes only AllowedInSetup commands until SetupDone.
    ClearHighlightSquares();
    ZeroScore();
    UnloadEngines();
    SetMenu(Window(), SetupMenu);
    SetupMode = true;
    Invalidate();
}

void SetupDone() {
    // The side comes from the set-up menu's check marks: anything but White checked gives Black to
    // move.
    SideToMove = GetMenuItemState(SetupMenu, IDM_SETUP_WHITE_TO_MOVE) == MF_CHECKED ? kWhiteToMove : kBlackToMove;
    SetMenu(Window(), MainMenu);
    if (HWND hWnd = Window()) {
        HDC dc = GetDC(hWnd);
        // The origin is set first so that logical units match the board's. The rectangle 100..300
        // by 450..500 then covers the four palette pieces at x = 100 to 250, each 50 wide, and
        // paints them over with the background pattern.
        SetViewportOrgEx(dc, kBoardOrigin, kBoardOrigin);
        RECT palette = {100, 450, 300, 500};
        FillRect(dc, &palette, BackgroundBrush);
        ReleaseDC(hWnd, dc);
    }
    SetupMode = false;
    char position[kPositionStringSize];
    BoardToPositionString(position);
    // The record begins at the set-up position, so undo stops there.
    NewGameRecord(position);
    Invalidate();
}

bool IsSetupMenuCommand(int id) {
    return id == IDM_SETUP_DONE || id == IDM_SETUP_INITIAL_POSITION || id == IDM_SETUP_CLEAR_BOARD ||
           id == IDM_SETUP_WHITE_TO_MOVE || id == IDM_SETUP_BLACK_TO_MOVE;
}

// What may run while the board is being set up: the set-up menu, the view
// and writing the position file. Everything else would start a game or an
// analysis on a board whose game record is not its own, or step through
// that record.
bool AllowedInSetup(int id) { return IsSetupMenuCommand(id) || id == IDM_FLIP_VIEW || id == IDM_SAVE_POSITION; }

}  // namespace

void OnCommand(int id) {
    // In set-up mode only the allowed commands pass; outside it, the set-up menu's own commands
    // are dropped.
    if (SetupMode ? !AllowedInSetup(id) : IsSetupMenuCommand(id)) return;
    switch (id) {
    case IDM_LOAD_GAME:
        ErrorBox("Not implemented yet", "Error");
        break;
    case IDM_SAVE_GAME:
        SaveGameToPdn();
        break;
    case IDM_RESTORE_POSITION:
        ZeroScore();
        // Engines are unloaded before the restored position replaces the board under them.
        UnloadEngines();
        RestorePositionFile();
        {
            // The record begins at the board as restored (or as it was,
            // when the file held no sound position).
            char position[kPositionStringSize];
            BoardToPositionString(position);
            NewGameRecord(position);
        }
        break;
    case IDM_SAVE_POSITION:
        SavePositionFile();
        break;
    case IDM_EXIT:
        // Engines are unloaded before the window is destroyed.
        UnloadEngines();
        if (HWND hWnd = Window()) DestroyWindow(hWnd);
        break;
    case IDM_RESET:
        // Reset gives the initial position and a record with no start position text, the same
        // record NewGameRecordAtBoard makes at the initial position.
        ZeroScore();
        ClearHighlightSquares();
        UnloadEngines();
        NewGameRecord(nullptr);
        SetInitialPosition();
        Invalidate();
        break;
    case IDM_NEW_GAME_WHITE:
        NewGame(true);
        break;
    case IDM_NEW_GAME_BLACK:
        NewGame(false);
        break;
    case IDM_CONTINUE_WHITE:
        ContinueGame(true);
        break;
    case IDM_CONTINUE_BLACK:
        ContinueGame(false);
        break;
    case IDM_ANALYSE:
        Analyse();
        break;
    case IDM_ENGINES_MATCH:
        EnginesMatch();
        break;
    case IDM_SETUP_POSITION:
        EnterSetup();
        break;
    case IDM_ENGINES:
        DialogBox(IDD_SELECT_ENGINES, Window(), SelectEnginesDlgProc);
        break;
    case IDM_UNDO_MOVE:
    case IDM_REDO_MOVE:
    case IDM_START_POSITION:
    case IDM_FINAL_POSITION:
        StepRecord(id);
        break;
    case IDM_FLIP_VIEW:
        // Flip and highlight change the picture and so repaint; the sound and evaluation toggles
        // only change their flags here.
        Toggle(FlippedView, id);
        Invalidate();
        break;
    case IDM_HIGHLIGHT_LAST_MOVE:
        Toggle(HighlightLastMove, id);
        Invalidate();
        break;
    case IDM_SOUND:
        Toggle(MoveSoundOn, id);
        break;
    case IDM_HIDE_EVALUATION:
        Toggle(HideEvaluation, id);
        break;
    case IDM_TIME_CONTROL:
        DialogBox(IDD_TIME_CONTROL, Window(), TimeControlDlgProc);
        break;
    case IDM_ENGINE_OPTIONS:
        DialogBox(IDD_OPTIONS, Window(), EngineOptionsDlgProc);
        break;
    case IDM_ABOUT:
        DialogBox(IDD_ABOUT, Window(), AboutDlgProc);
        break;
    case IDM_SETUP_DONE:
        SetupDone();
        break;
    case IDM_SETUP_INITIAL_POSITION:
        // In set-up these change only the board; the game record is made when the set-up is done.
        SetInitialPosition();
        Invalidate();
        break;
    case IDM_SETUP_CLEAR_BOARD:
        ClearBoard();
        Invalidate();
        break;
    case IDM_SETUP_WHITE_TO_MOVE:
        // The two side items act as a pair: the other is unchecked before this one is checked, so
        // SetupDone finds the chosen side checked.
        CheckMenuItem(SetupMenu, IDM_SETUP_BLACK_TO_MOVE, MF_UNCHECKED);
        CheckMenuItem(SetupMenu, IDM_SETUP_WHITE_TO_MOVE, MF_CHECKED);
        break;
    case IDM_SETUP_BLACK_TO_MOVE:
        CheckMenuItem(SetupMenu, IDM_SETUP_WHITE_TO_MOVE, MF_UNCHECKED);
        CheckMenuItem(SetupMenu, IDM_SETUP_BLACK_TO_MOVE, MF_CHECKED);
        break;
    default:
        break;
    }
}

// ---- Dialogs ----------------------------------------------------------------------------

int32_t ReadClampedField(HWND hDlg, int id, int32_t high) {
    char text[16];
    GetDlgItemText(hDlg, id, text, sizeof text);
    // TextToInt32 has already clamped to 32 bits. Negatives then give 0 and values above high give
    // high: with high 100, "-5" gives 0, "250" gives 100 and "abc" gives 0.
    int32_t value = TextToInt32(text);
    if (value < 0) return 0;
    return value > high ? high : value;
}

namespace {

void SetNumberField(HWND hDlg, int id, int32_t value) {
    char text[16];
    // The text of any 32-bit number, sign included, is at most 11 characters, so it always fits
    // with its null.
    snprintf(text, sizeof text, "%d", (int)value);
    SetDlgItemText(hDlg, id, text);
}

void StoreNumberSetting(const char* key, int32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%d", (int)value);
    // Stored in section Options, which ReadHostSettings reads at the next start.
    SetSetting("Options", key, text);
}

// The control id is the low word of wParam; the high word holds the notification code.
bool IsClose(WPARAM wParam) { return LOWORD(wParam) == IDCANCEL; }
bool IsOk(WPARAM wParam) { return LOWORD(wParam) == IDOK; }

}  // namespace

intptr_t TimeControlDlgProc(HWND hDlg, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetNumberField(hDlg, IDC_BASE_TIME, BaseTimeMinutes);
        // The increment is shown in whole seconds and read back as seconds times 1000, so a stored
        // 2500 ms shows 2 and comes back as 2000.
        SetNumberField(hDlg, IDC_INCREMENT, IncrementMs / 1000);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    if (IsOk(wParam)) {
        BaseTimeMinutes = ReadClampedField(hDlg, IDC_BASE_TIME, kMaxBaseTimeMinutes);
        // OK sets both clocks back to BaseTimeMs().
        WhiteClock = BaseTimeMs();
        BlackClock = BaseTimeMs();
        StoreNumberSetting("Base time", BaseTimeMinutes);
        IncrementMs = ReadClampedField(hDlg, IDC_INCREMENT, kMaxIncrementSeconds) * 1000;
        // The setting holds milliseconds, although the dialog shows seconds.
        StoreNumberSetting("Incremental time", IncrementMs);
        EndDialog(hDlg, IDOK);
        Invalidate();
        return 1;
    }
    if (IsClose(wParam)) {
        EndDialog(hDlg, IDCANCEL);
        return 1;
    }
    return 0;
}

intptr_t EngineOptionsDlgProc(HWND hDlg, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetNumberField(hDlg, IDC_MEMORY_LIMIT, MemoryLimitMb);
        // The box shows the pondering option as it is.
        CheckDlgButton(hDlg, IDC_PONDER, PonderingOn ? BST_CHECKED : BST_UNCHECKED);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    if (IsOk(wParam)) {
        MemoryLimitMb = ReadClampedField(hDlg, IDC_MEMORY_LIMIT, kMaxMemoryLimitMb);
        StoreNumberSetting("Memory limit", MemoryLimitMb);
        // Pondering is set only in the flag; this dialog does not write it to the settings store.
        PonderingOn = IsDlgButtonChecked(hDlg, IDC_PONDER) == BST_CHECKED;
        EndDialog(hDlg, IDOK);
        return 1;
    }
    if (IsClose(wParam)) {
        EndDialog(hDlg, IDCANCEL);
        return 1;
    }
    return 0;
}

intptr_t AboutDlgProc(HWND hDlg, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    if (message == WM_COMMAND && (IsOk(wParam) || IsClose(wParam))) {
        // The dialog's result is IDOK or IDCANCEL, whichever button closed it.
        EndDialog(hDlg, LOWORD(wParam));
        return 1;
    }
    return 0;
}

void GetEngineDisplayName(const char* fileName, char* displayName) {
    displayName[0] = '\0';
    // A name the loader would refuse gets no display name, so the Select
    // engines dialog does not list it.
    if (!IsPlainEngineFileName(fileName)) return;
    char path[kPluginPathSize];
    // The folder prefix is 11 characters. A file name of 245 characters gives 11 + 245 = 256, with
    // no room for the null, so it is skipped; 244 fits exactly.
    if (strlen(kEnginesFolder) + strlen(fileName) >= sizeof path) return;  // it would not fit the path
    snprintf(path, sizeof path, "%s%s", kEnginesFolder, fileName);
    LibraryHandle library = LoadLibrary(path);
    if (!library) return;
    typedef const char*(EI_CALL * GetNameFn)();
    GetNameFn getName = GetProc<GetNameFn>(library, "EI_GetName");
    // A plug-in without EI_GetName, or whose EI_GetName returns null, keeps an empty name and is
    // left out of the lists.
    if (getName) {
        const char* name = getName();
        // The name is copied, cut to kDisplayNameSize, before FreeLibrary, since the text it
        // points to may lie in the plug-in's memory.
        if (name) CopyTextCut(displayName, kDisplayNameSize, name);
    }
    FreeLibrary(library);
}

namespace {

// Selects the entry of the list that carries the file name (exact
// comparison), or none.
void SelectEntryOfFile(HWND hDlg, int id, const char* fileName) {
    int count = ComboGetCount(hDlg, id);
    // An empty file name matches no entry and leaves the list with nothing selected.
    for (int i = 0; fileName[0] && i < count; ++i) {
        if (ComboGetItemData(hDlg, id, i) == fileName) {
            ComboSetCurSel(hDlg, id, i);
            return;
        }
    }
    // CB_ERR as the index clears any selection.
    ComboSetCurSel(hDlg, id, CB_ERR);
}

// The file name of the list's selected entry, or empty.
void TakeSelectedFile(HWND hDlg, int id, char* fileName) {
    int selected = ComboGetCurSel(hDlg, id);
    // With no selection the name becomes empty. OK then stores it empty, and NewGame and
    // EnginesMatch refuse an empty name.
    std::string file = selected == CB_ERR ? std::string() : ComboGetItemData(hDlg, id, selected);
    CopyTextCut(fileName, kEngineFileNameSize, file.c_str());
}

}  // namespace

intptr_t SelectEnginesDlgProc(HWND hDlg, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Every entry of both lists carries its file name, so the file
        // chosen is the one of the entry selected, also when two plug-ins
        // have the same display name.
        for (const std::string& file : FindFiles(kEnginesPattern)) {
            char name[kDisplayNameSize];
            GetEngineDisplayName(file.c_str(), name);
            // Files without a display name are skipped for both lists, so the two lists hold the
            // same entries in the same order.
            if (!name[0]) continue;
            int first = ComboAddString(hDlg, IDC_FIRST_ENGINE, name);
            ComboSetItemData(hDlg, IDC_FIRST_ENGINE, first, file.c_str());
            int second = ComboAddString(hDlg, IDC_SECOND_ENGINE, name);
            ComboSetItemData(hDlg, IDC_SECOND_ENGINE, second, file.c_str());
        }
        // An engine remembered in the settings whose file is no longer listed leaves its list
        // unselected, and OK would then store its name empty.
        SelectEntryOfFile(hDlg, IDC_FIRST_ENGINE, FirstEngineFileName);
        SelectEntryOfFile(hDlg, IDC_SECOND_ENGINE, SecondEngineFileName);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    if (IsOk(wParam)) {
        TakeSelectedFile(hDlg, IDC_FIRST_ENGINE, FirstEngineFileName);
        TakeSelectedFile(hDlg, IDC_SECOND_ENGINE, SecondEngineFileName);
        // Both names are written to section Engines on every OK, chosen or empty.
        SetSetting("Engines", "First", FirstEngineFileName);
        SetSetting("Engines", "Second", SecondEngineFileName);
        EndDialog(hDlg, IDOK);
        return 1;
    }
    if (IsClose(wParam)) {
        EndDialog(hDlg, IDCANCEL);
        return 1;
    }
    return 0;
}
