// The board display of the main window: the drawing handles kept for the
// whole run, the view state, the translation of mouse positions into board
// cells and the painting of squares, highlight, pieces and the set-up
// palette. Window thread only.
//
// Geometry: every drawing context of the window first sets the viewport
// origin (50, 50); a cell is 50 pixels; board cell (x, y), x = 0..7 from the
// left and y = 0..7 from the top in board terms, shows CellTable row y,
// column x, or with the view flipped row 7 - y, column 7 - x.
#pragma once

#include <stdint.h>

#include "window.h"

enum : int {
    kBoardOrigin = 50,  // the viewport origin of every drawing context
    kCellSize = 50,
    kPaletteRow = 9,  // the set-up palette's row (y = 450)
};

// The drawing handles, made once by LoadBoardResources and kept.
extern plat::HBRUSH LightBrush;       // RGB(200, 200, 200)
extern plat::HBRUSH DarkBrush;        // RGB(100, 100, 100)
extern plat::HBRUSH BackgroundBrush;  // the 128 x 128 pattern, tiled
extern plat::HPEN HighlightPen;       // inside frame, 2 pixels, RGB(0, 255, 0)
// White man, white king, black man, black king.
extern plat::HBITMAP PieceBitmaps[4];
extern plat::HCURSOR PieceCursors[4];
// The memory context into which piece bitmaps are selected for copying;
// made at the first paint.
extern plat::HDC PieceMemoryDC;

// View state: off, on, off at start.
extern uint8_t FlippedView;
extern uint8_t HighlightLastMove;
extern uint8_t HideEvaluation;

// Makes the brushes, the pen, the piece bitmaps and cursors (once).
void LoadBoardResources();

// The index 0..3 of a piece in PieceBitmaps / PieceCursors from its cell
// flags, or -1 for an empty or off-board cell.
int PieceArtIndex(uint32_t flags);
// The set-up palette's items by column: 2 white man, 3 black man, 4 white
// king, 5 black king; -1 for any other column.
int PaletteArtIndex(int column);

// The square index (board cell number, 0 for a light square) shown by board
// cell (x, y) in the current view.
int SquareAtCell(int x, int y);
// Turns a mouse position (lParam of a mouse message) into a board cell in
// board terms: false outside the board; the palette row (row 9, column not
// flipped) only in set-up mode.
bool CellFromPoint(plat::LPARAM position, bool setupMode, int* column, int* row);
// The logical rectangle that shows board cell (x, y) (board terms) on the
// screen in the current view.
plat::RECT CellScreenRect(int x, int y);

// Draws one piece (cell flags) into the logical cell at (left, top): its mask
// by AND from bitmap column 51, then its image by OR from column 0.
void DrawPieceAt(plat::HDC dc, int left, int top, uint32_t flags);
// The squares, the highlight frames and the pieces of the board (the
// context's origin set to (50, 50)).
void PaintBoardCells(plat::HDC dc);
// The set-up palette at y = 450: white man, black man, white king, black
// king at x = 100, 150, 200, 250.
void PaintSetupPalette(plat::HDC dc);
