// Synthetic X input for the window tests: key presses and mouse events sent
// to a window through the X server, so they take FLTK's real event path.
#pragma once

#include <string>
#include <vector>

#include "window.h"

namespace xev {

enum : unsigned { kShift = 1, kControl = 4, kAlt = 8 };  // X modifier masks
enum MouseKind { kPress, kMove, kRelease };

// A key by X keysym name ("F9", "Delete", "s", "Escape") with modifiers.
bool SendKey(plat::HWND window, const char* keysymName, unsigned modifiers = 0);
bool SendKeyTo(unsigned long xWindow, const char* keysymName, unsigned modifiers = 0);
// A left-button event at client coordinates (x, y); buttonHeld: the left
// button was down before the event.
bool SendMouse(plat::HWND window, MouseKind kind, int x, int y, bool buttonHeld);
// The X window of the message box or dialog titled `title`, or 0.
unsigned long FindTopLevelTitled(const char* title);
// The window manager's close request (the title bar's close box).
bool SendCloseRequest(plat::HWND window);
// True once the window is mapped and viewable.
bool IsMapped(plat::HWND window);
// The labels of the widgets of the shown window titled `title` (a message
// box's buttons and caption line), in order; empty when there is none.
std::vector<std::string> WidgetLabels(const char* title);
// Names (or with present false, stops naming) checkWindow as a window
// manager's check window on the root window, as a window manager that
// follows the desktop conventions does.
void ClaimWindowManager(bool present, unsigned long checkWindow = 0);

}  // namespace xev
