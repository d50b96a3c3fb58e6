/*
 * Paints an 8-by-8 board in alternating brushes at a shifted viewport origin, frames the cell
 * named by the shared state, and draws each piece from two parts of its bitmap through one memory
 * context that is made lazily. CreateDemoWindow has to run first: on its first call it makes the
 * brushes, pen and bitmaps, and on every call it stores the caller's extra procedure and registers
 * the class whose procedure paints. That procedure counts create, destroy and close messages and
 * then forwards them. Every paint increments the paint counter, even when the state says to draw
 * nothing.
 */
#include "demo_board.h"

#include "resources.h"

using namespace plat;

namespace demo {

DemoState state;

// Indexed [y][x] from the top row; each row is eight cells plus the terminator, hence 9.
char pieces[8][9] = {
    ".b.b.b.b", "b.b.b.b.", ".B.b.b.b", "........", "........", "w.w.w.W.", ".w.w.w.w", "w.w.w.w.",
};

namespace {

// Null until the first CreateDemoWindow creates them; nothing here deletes them.
HBRUSH light = nullptr, dark = nullptr, background = nullptr;
HPEN highlightPen = nullptr;
HBITMAP bitmaps[4] = {};
// One memory context shared by all paints, created during the first full paint from that paint's
// context.
HDC memory = nullptr;
WindowProc extraProc = nullptr;

void Paint(HWND hWnd) {
    HDC dc = BeginPaint(hWnd);
    ++state.paints;
    // Even a paint that draws nothing is counted and ended, so a test can repaint and see what was
    // already on screen.
    if (!state.paintEverything) {
        EndPaint(hWnd, dc);
        return;
    }
    SetViewportOrgEx(dc, kOrigin, kOrigin);
    if (!memory) memory = CreateCompatibleDC(dc);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            // Example: cell (1, 2) gives 3, which is odd, so it is dark.
            HBRUSH brush = (x + y) % 2 == 0 ? light : dark;
            // Logical coordinates: with the origin at 50, cell (1, 2) covers device x 100..150 and
            // y 150..200.
            RECT cell = {x * kCell, y * kCell, x * kCell + kCell, y * kCell + kCell};
            FillRect(dc, &cell, brush);
            if (x == state.highlightX && y == state.highlightY) {
                HPEN oldPen = SelectObject(dc, highlightPen);
                // The cell's own brush fills the rectangle's inside, so only the pen's frame
                // changes the cell.
                HBRUSH oldBrush = SelectObject(dc, brush);
                Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
                SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
            }
            HBITMAP bitmap = PieceBitmap(pieces[y][x]);
            if (bitmap) {
                SelectObject(memory, bitmap);
                // The bitmap holds two kCell-wide parts, one at x 0 and one at kCell + 1. ANDing
                // the second and then ORing the first puts the image on the square, and the
                // square's colour shows wherever the first part is black.
                BitBlt(dc, cell.left, cell.top, kCell, kCell, memory, kCell + 1, 0, SRCAND);
                BitBlt(dc, cell.left, cell.top, kCell, kCell, memory, 0, 0, SRCPAINT);
            }
        }
    }
    if (state.drawLabel) {
        SetBkMode(dc, TRANSPARENT);
        // Logical (500, 80) lands at device (550, 130).
        TextOut(dc, 500, 80, "Best move:");
    }
    EndPaint(hWnd, dc);
}

LRESULT DemoProc(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        ++state.creates;
        break;
    case WM_DESTROY:
        ++state.destroys;
        break;
    case WM_CLOSE:
        ++state.closes;
        break;
    case WM_PAINT:
        Paint(hWnd);
        return 0;
    default:
        break;
    }
    // Create, destroy and close are only counted here, so the extra procedure still receives them;
    // WM_PAINT is never forwarded.
    if (extraProc) return extraProc(hWnd, message, wParam, lParam);
    return DefWindowProc(hWnd, message, wParam, lParam);
}

}  // namespace

HBRUSH LightBrush() { return light; }
HBRUSH DarkBrush() { return dark; }
HBRUSH BackgroundBrush() { return background; }

HBITMAP PieceBitmap(char piece) {
    switch (piece) {
    case 'w':
        return bitmaps[0];
    case 'W':
        return bitmaps[1];
    case 'b':
        return bitmaps[2];
    case 'B':
        return bitmaps[3];
    default:
        return nullptr;
    }
}

HWND CreateDemoWindow(int width, int height, WindowProc extra) {
    extraProc = extra;
    // Loaded once, and that one menu is given to every window this function creates.
    static HMENU menu = LoadMenu(IDR_MAIN_MENU);
    // The first call creates every resource; `light` serves as the guard.
    if (!light) {
        light = CreateSolidBrush(RGB(200, 200, 200));
        dark = CreateSolidBrush(RGB(100, 100, 100));
        background = CreatePatternBrush(LoadBitmap(IDB_BACKGROUND));
        highlightPen = CreatePen(PS_INSIDEFRAME, 2, RGB(0, 255, 0));
        bitmaps[0] = LoadBitmap(IDB_WHITE_MAN);
        bitmaps[1] = LoadBitmap(IDB_WHITE_KING);
        bitmaps[2] = LoadBitmap(IDB_BLACK_MAN);
        bitmaps[3] = LoadBitmap(IDB_BLACK_KING);
    }
    WindowClass windowClass = {"DemoWndClass", DemoProc, background, menu};
    RegisterClass(windowClass);
    return CreateWindow("DemoWndClass", "Vorantex window demo", width, height);
}

}  // namespace demo
