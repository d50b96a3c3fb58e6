/*
 * Holds the drawing objects and view flags of the board and maps between screen cells, board
 * squares and mouse positions. LoadBoardResources runs before painting. PaintBoardCells then walks
 * the 8 x 8 screen cells, asks SquareAtCell which square each shows, and draws pieces through
 * DrawPieceAt, which shares one memory context made on first use. FlippedView is read by
 * SquareAtCell, CellFromPoint and CellScreenRect alike, so a flip changes drawing and mouse input
 * together.
 */
#include "board_view.h"

#include "board.h"
#include "highlight.h"
#include "resources.h"

using namespace plat;

HBRUSH LightBrush = nullptr;
HBRUSH DarkBrush = nullptr;
HBRUSH BackgroundBrush = nullptr;
HPEN HighlightPen = nullptr;
HBITMAP PieceBitmaps[4] = {};
HCURSOR PieceCursors[4] = {};
HDC PieceMemoryDC = nullptr;

uint8_t FlippedView = 0;
uint8_t HighlightLastMove = 1;
uint8_t HideEvaluation = 0;

void LoadBoardResources() {
    // LightBrush serves as the guard, so calls after the first change nothing.
    if (LightBrush) return;
    LightBrush = CreateSolidBrush(RGB(200, 200, 200));
    DarkBrush = CreateSolidBrush(RGB(100, 100, 100));
    BackgroundBrush = CreatePatternBrush(LoadBitmap(IDB_BACKGROUND));
    HighlightPen = CreatePen(PS_INSIDEFRAME, 2, RGB(0, 255, 0));
    // Both tables follow the order of PieceArtIndex: white man, white king, black man, black king.
    const int bitmaps[4] = {IDB_WHITE_MAN, IDB_WHITE_KING, IDB_BLACK_MAN, IDB_BLACK_KING};
    const int cursors[4] = {IDC_WHITE_MAN, IDC_WHITE_KING, IDC_BLACK_MAN, IDC_BLACK_KING};
    for (int i = 0; i < 4; ++i) {
        PieceBitmaps[i] = LoadBitmap(bitmaps[i]);
        PieceCursors[i] = LoadCursor(cursors[i]);
    }
}

int PieceArtIndex(uint32_t flags) {
    bool king = (flags & CellKing) != 0;
    // White is tested before Black, and a cell with neither flag gives -1.
    if (flags & CellWhite) return king ? 1 : 0;
    if (flags & CellBlack) return king ? 3 : 2;
    return -1;
}

int PaletteArtIndex(int column) {
    // Column c of the palette row starts at logical x = 50 * c, so columns 2 to 5 are the items
    // PaintSetupPalette draws at x = 100 to 250.
    switch (column) {
    case 2:
        return 0;  // white man
    case 3:
        return 2;  // black man
    case 4:
        return 1;  // white king
    case 5:
        return 3;  // black king
    default:
        return -1;
    }
}

int SquareAtCell(int x, int y) {
    // Any cell off the 8 x 8 board reads as 0, the same as a light square.
    if (x < 0 || x > 7 || y < 0 || y > 7) return 0;
    return FlippedView ? CellTable[(7 - y) * 8 + (7 - x)] : CellTable[y * 8 + x];
}

bool CellFromPoint(LPARAM position, bool setupMode, int* column, int* row) {
    // Client coordinates as unsigned 16-bit values: a position left of or
    // above the window (possible while the mouse is captured) is far right
    // or below, and outside the board either way.
    int x = (int)LOWORD((uintptr_t)position) - kBoardOrigin;
    int y = (int)HIWORD((uintptr_t)position) - kBoardOrigin;
    if (x < 0) return false;
    // A position at (320, 130) gives x = 270 and y = 80, so column 5 and row 1; with the view
    // flipped that becomes column 2, row 6.
    int c = x / kCellSize;
    if (c > 7) return false;
    if (y < 0) return false;
    int r = y / kCellSize;
    if (r > 7) {
        // Row 8 is never a cell, and row 9 counts only in set-up mode.
        if (!(setupMode && r == kPaletteRow)) return false;
        *column = c;  // the palette row is never flipped
        *row = r;
        return true;
    }
    if (FlippedView) {
        c = 7 - c;
        r = 7 - r;
    }
    *column = c;
    *row = r;
    return true;
}

RECT CellScreenRect(int x, int y) {
    if (FlippedView) {
        // The flip is its own inverse, so the same swap serves both board-to-screen and
        // screen-to-board.
        x = 7 - x;
        y = 7 - y;
    }
    return RECT{x * kCellSize, y * kCellSize, x * kCellSize + kCellSize, y * kCellSize + kCellSize};
}

void DrawPieceAt(HDC dc, int left, int top, uint32_t flags) {
    int art = PieceArtIndex(flags);
    if (art < 0 || !PieceBitmaps[art]) return;
    // The memory context is made from the first context drawn into and kept for the whole run.
    if (!PieceMemoryDC) PieceMemoryDC = CreateCompatibleDC(dc);
    SelectObject(PieceMemoryDC, PieceBitmaps[art]);
    // The mask sits in the bitmap from column 51 and clears the piece's shape by AND; the image
    // from column 0 is then ORed in, so the square shows around the piece.
    BitBlt(dc, left, top, kCellSize, kCellSize, PieceMemoryDC, kCellSize + 1, 0, SRCAND);
    BitBlt(dc, left, top, kCellSize, kCellSize, PieceMemoryDC, 0, 0, SRCPAINT);
}

void PaintBoardCells(HDC dc) {
    if (!PieceMemoryDC) PieceMemoryDC = CreateCompatibleDC(dc);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            // An even x + y is light, so the top-left screen cell is always light, flipped or not.
            HBRUSH brush = (x + y) % 2 == 0 ? LightBrush : DarkBrush;
            RECT cell = {x * kCellSize, y * kCellSize, x * kCellSize + kCellSize, y * kCellSize + kCellSize};
            FillRect(dc, &cell, brush);
            int square = SquareAtCell(x, y);
            if (HighlightLastMove && (square == HighlightSquares[0] || square == HighlightSquares[1])) {
                // The frame is filled with the cell's own brush so the square keeps its colour
                // inside the green border; the old pen and brush are put back afterwards.
                HPEN oldPen = SelectObject(dc, HighlightPen);
                HBRUSH oldBrush = SelectObject(dc, brush);
                Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
                SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
            }
            // Square 0 marks a light square, which never holds a piece.
            if (square != 0 && (Board[square].flags & (CellWhite | CellBlack)))
                DrawPieceAt(dc, cell.left, cell.top, Board[square].flags);
        }
    }
}

void PaintSetupPalette(HDC dc) {
    const uint32_t items[4] = {CellWhiteMan, CellBlackMan, CellWhiteKing, CellBlackKing};
    for (int i = 0; i < 4; ++i) DrawPieceAt(dc, 100 + kCellSize * i, kPaletteRow * kCellSize, items[i]);
}
