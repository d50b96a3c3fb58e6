// A small window on the window layer, painted the way the game host paints
// its board: square brushes, the green highlight frame, pieces blitted from
// their bitmaps through a memory context with their masks, labels, all with
// the viewport origin (50, 50). Used by the window tests and the demo program.
#pragma once

#include "window.h"

namespace demo {

// Geometry of the board paint (logical coordinates; device = logical + 50).
enum : int { kOrigin = 50, kCell = 50 };

// What the window shows; the tests change it and repaint.
struct DemoState {
    int highlightX = 1, highlightY = 2;  // the cell with the green frame, -1 none
    bool drawLabel = true;
    bool paintEverything = true;  // false: WM_PAINT draws nothing at all
    int paints = 0;
    int creates = 0, destroys = 0, closes = 0;
};
extern DemoState state;

// 'w' white man, 'W' white king, 'b' black man, 'B' black king, '.' empty,
// one character per cell, row by row from the top.
extern char pieces[8][9];

// Registers "DemoWndClass" (with the pattern background and the main menu)
// and creates its window; the procedure below handles what it does not
// forward to `extra` (may be null: then DefWindowProc).
plat::HWND CreateDemoWindow(int width, int height, plat::WindowProc extra);
plat::HBITMAP PieceBitmap(char piece);
plat::HBRUSH LightBrush();
plat::HBRUSH DarkBrush();
plat::HBRUSH BackgroundBrush();

}  // namespace demo
