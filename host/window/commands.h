// The menu commands of the main window and their dialogs: Time control,
// Options, About and Select engines. Window thread only.
#pragma once

#include <stdint.h>

#include "window.h"

// The largest values the dialogs (and the settings read at start-up) accept,
// so that every product taken of them fits in 32 signed bits: base time x
// 60,000 ms, increment x 1,000 ms, memory limit x 2^20 bytes (unsigned).
// Smaller than 0 becomes 0.
enum : int32_t {
    kMaxBaseTimeMinutes = 35791,
    kMaxIncrementSeconds = 2147483,
    kMaxMemoryLimitMb = 4095,
};

// The command handler: every command id of the main menu, the set-up menu
// and the accelerators. While the board is being set up only the set-up
// menu's commands, Flip view and Save position act (the accelerators of
// the other commands do nothing then), so no command steps through a game
// record that does not belong to the edited board; the set-up commands act
// only in set-up. Any other id does nothing.
void OnCommand(int id);

// The dialog procedures.
intptr_t TimeControlDlgProc(plat::HWND hDlg, unsigned message, plat::WPARAM wParam, plat::LPARAM lParam);
intptr_t EngineOptionsDlgProc(plat::HWND hDlg, unsigned message, plat::WPARAM wParam, plat::LPARAM lParam);
intptr_t AboutDlgProc(plat::HWND hDlg, unsigned message, plat::WPARAM wParam, plat::LPARAM lParam);
intptr_t SelectEnginesDlgProc(plat::HWND hDlg, unsigned message, plat::WPARAM wParam, plat::LPARAM lParam);

// The display name of the plug-in file of the engines folder: its
// EI_GetName text (at most 255 characters), or empty when the library cannot
// be loaded, does not export EI_GetName or its name would not fit the
// 255-character path. Only the library's load-time code and EI_GetName run.
enum { kDisplayNameSize = 256 };
void GetEngineDisplayName(const char* fileName, char* displayName);

// A decimal field of a dialog (at most 15 characters, standard decimal
// conversion) held to [0, high].
int32_t ReadClampedField(plat::HWND hDlg, int id, int32_t high);
