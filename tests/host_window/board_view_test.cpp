// The board display: mouse positions to cells, and the board, highlight and
// palette as painted (checked pixel by pixel on the window's surface).
#include <gtest/gtest.h>
#include <stdlib.h>

#include "artwork.h"
#include "board.h"
#include "board_view.h"
#include "highlight.h"
#include "window.h"

using namespace plat;

namespace {

// Resets the view globals on destruction, so whichever way a test leaves, later tests start from
// the normal view with last-move highlighting on.
struct ViewGuard {
    ~ViewGuard() {
        FlippedView = 0;
        HighlightLastMove = 1;
    }
};

// Board cells are 50 px starting at 50, so (99, 100) gives column (99-50)/50 = 0 and row
// (100-50)/50 = 1. Flipped, (120, 260) gives 7-1 = 6 and 7-4 = 3. In set-up, y 500..549 is the
// palette, reported as row 9, while y 460 (row 8) and 560 (row 10) are rejected.
TEST(CellFromPoint, BoardCellsPaletteRowAndOutside) {
    ViewGuard guard;
    struct Case {
        bool flipped, setup;
        int x, y;
        bool ok;
        int column, row;
    } cases[] = {
        {false, false, 50, 50, true, 0, 0},     {false, false, 449, 449, true, 7, 7},
        {false, false, 99, 100, true, 0, 1},    {false, false, 450, 100, false, 0, 0},
        {false, false, 49, 100, false, 0, 0},   {false, false, 100, 49, false, 0, 0},
        {false, false, 100, 510, false, 0, 0},  // the palette row outside set-up
        {true, false, 50, 50, true, 7, 7},      // flipped: the top-left cell is (7, 7)
        {true, false, 449, 449, true, 0, 0},    {true, false, 120, 260, true, 6, 3},
        {false, true, 160, 510, true, 2, 9},    {true, true, 160, 510, true, 2, 9},  // never flipped
        {false, true, 160, 460, false, 0, 0},   {false, true, 160, 560, false, 0, 0},
        {false, true, 160, 405, true, 2, 7},    {false, true, 470, 510, false, 0, 0},
        {false, false, -20, 100, false, 0, 0},
        {false, false, 100, -20, false, 0, 0},  {true, true, -1, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        FlippedView = c.flipped;
        int column = -1, row = -1;
        // Negative coordinates are packed as their 16-bit two's complement (-20 becomes 65516),
        // and these must still be rejected.
        LPARAM position = MAKELPARAM((uint16_t)c.x, (uint16_t)c.y);
        bool ok = CellFromPoint(position, c.setup, &column, &row);
        EXPECT_EQ(ok, c.ok) << c.x << "," << c.y << " flipped " << c.flipped << " setup " << c.setup;
        // Cells are compared only when both sides report a hit, so an ok mismatch is reported once
        // rather than with a stray column and row.
        if (ok && c.ok) {
            EXPECT_EQ(column, c.column) << c.x << "," << c.y;
            EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        }
    }
}

TEST(BoardView, SquaresScreenRectsAndArtIndexesFollowTheView) {
    ViewGuard guard;
    FlippedView = 0;
    EXPECT_EQ(SquareAtCell(1, 0), 5);   // b8
    EXPECT_EQ(SquareAtCell(0, 7), 36);  // a1
    EXPECT_EQ(SquareAtCell(0, 0), 0);   // a light square
    // Screen rects are relative to the board corner, without the 50 px margin that mouse positions
    // carry: cell (1, 2) is at 50*1 and 50*2.
    RECT r = CellScreenRect(1, 2);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 100);
    FlippedView = 1;
    EXPECT_EQ(SquareAtCell(1, 0), 39);  // g1 at the top
    EXPECT_EQ(SquareAtCell(0, 7), 8);   // h8 at the bottom left
    // Flipped, the same cell mirrors to 50*(7-1) = 300 and 50*(7-2) = 250.
    r = CellScreenRect(1, 2);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 250);
    EXPECT_EQ(r.right, 350);

    EXPECT_EQ(PieceArtIndex(CellWhiteMan), 0);
    EXPECT_EQ(PieceArtIndex(CellWhiteKing), 1);
    EXPECT_EQ(PieceArtIndex(CellBlackMan), 2);
    EXPECT_EQ(PieceArtIndex(CellBlackKing), 3);
    EXPECT_EQ(PieceArtIndex(CellEmpty), -1);
    EXPECT_EQ(PieceArtIndex(CellOff), -1);
    // Only palette columns 2 to 5 hold pieces, with art indexes 0, 2, 1, 3: white man, black man,
    // white king, black king.
    const int palette[8] = {-1, -1, 0, 2, 1, 3, -1, -1};
    for (int column = 0; column < 8; ++column) EXPECT_EQ(PaletteArtIndex(column), palette[column]) << column;
}

// ---- Painting, under Xvfb -----------------------------------------------------------

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "RGB(" << p.r << "," << p.g << "," << p.b << ")";
}
// The colours expected for light squares, dark squares and the highlight frame.
const Pixel kLight{200, 200, 200}, kDark{100, 100, 100}, kGreen{0, 255, 0};

// Reads pixel (25, 25) of the piece bitmap, at 3 bytes per pixel row by row, so expected piece
// colours come from the artwork instead of being written into the tests.
Pixel ImageCentre(PieceArt piece) {
    std::vector<uint8_t> bmp = MakePieceBitmap(piece);
    const uint8_t* p = &bmp[(25 * kPieceBitmapWidth + 25) * 3];
    return {p[0], p[1], p[2]};
}

// Default handling only, so the surface changes only through the test's own Paint calls.
LRESULT PlainProc(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, message, wParam, lParam);
}

class BoardPaint : public ::testing::Test {
protected:
    void SetUp() override {
        // The window system is set up once; later fixtures find it ready and skip the environment
        // checks.
        if (!WindowSystemReady()) {
            const char* display = getenv("DISPLAY");
            if (getenv("VORANTEX_NO_X_SERVER") || !display || !*display) GTEST_SKIP() << "no X server";
            std::string error;
            ASSERT_TRUE(InitWindowSystem(&error)) << error;
        }
        LoadBoardResources();
        RegisterClass(WindowClass{"BoardPaintTest", PlainProc, BackgroundBrush, nullptr});
        hWnd = CreateWindow("BoardPaintTest", "board", 700, 600);
        ASSERT_NE(hWnd, nullptr);
        // Each test starts from the initial position with no highlighted squares, since Board and
        // the highlight are shared state.
        SetInitialPosition();
        ClearHighlightSquares();
    }
    void TearDown() override {
        FlippedView = 0;
        HighlightLastMove = 1;
        if (IsWindow(hWnd)) DestroyWindow(hWnd);
    }
    // Paints as the window does and returns the surface.
    void Paint(bool palette = false) {
        // The viewport origin shifts the board's drawing by kBoardOrigin, which is why InCell adds
        // 50 to every coordinate.
        HDC dc = GetDC(hWnd);
        SetViewportOrgEx(dc, kBoardOrigin, kBoardOrigin);
        PaintBoardCells(dc);
        if (palette) PaintSetupPalette(dc);
        ReleaseDC(hWnd, dc);
        pixels = ReadSurfacePixels(hWnd, 0, 0, 700, 600);
        ASSERT_EQ(pixels.size(), 700u * 600u * 3u);
    }
    Pixel At(int x, int y) const {
        // Row-major, 3 bytes a pixel: At(50, 50) reads from byte (50*700+50)*3 = 105150.
        const uint8_t* p = &pixels[((size_t)y * 700 + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Device pixel inside screen cell (x, y) at offset (dx, dy).
    Pixel InCell(int x, int y, int dx, int dy) const { return At(50 + 50 * x + dx, 50 + 50 * y + dy); }
    HWND hWnd = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(BoardPaint, InitialPositionInBothViews) {
    for (int flipped = 0; flipped < 2; ++flipped) {
        FlippedView = (uint8_t)flipped;
        Paint();
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Offset (4, 4) samples the square's colour outside any piece, and (25, 25) the
                // piece's centre.
                bool dark = (x + y) % 2 == 1;
                EXPECT_EQ(InCell(x, y, 4, 4), dark ? kDark : kLight) << x << "," << y;
                int square = SquareAtCell(x, y);
                Pixel centre = InCell(x, y, 25, 25);
                if (!dark) {
                    EXPECT_EQ(centre, kLight);
                } else if (Board[square].flags & CellWhite) {
                    EXPECT_EQ(centre, ImageCentre(kArtWhiteMan)) << x << "," << y;
                } else if (Board[square].flags & CellBlack) {
                    EXPECT_EQ(centre, ImageCentre(kArtBlackMan)) << x << "," << y;
                } else {
                    EXPECT_EQ(centre, kDark) << x << "," << y;
                }
            }
        }
        // Black at the top in the normal view, White at the top when flipped.
        EXPECT_EQ(InCell(1, 0, 25, 25), ImageCentre(flipped ? kArtWhiteMan : kArtBlackMan));
        EXPECT_EQ(InCell(0, 7, 25, 25), ImageCentre(flipped ? kArtBlackMan : kArtWhiteMan));
        // Row 3 lies between the two armies, so it is empty in both views.
        EXPECT_EQ(InCell(0, 3, 25, 25), kDark) << "the empty middle";
    }
}

TEST_F(BoardPaint, HighlightFramesTheLastMoveInEitherViewWhenOn) {
    // A white king on d4 that came from c3 (indexes 17 and 21).
    char position[] = "bbbbbbbbbbbb.....W..w.wwwwwwwwwwb";
    PositionStringToBoard(position);
    int c3 = CellNumber(SquareFromName("c3")), d4 = CellNumber(SquareFromName("d4"));
    ASSERT_TRUE(Board[d4].flags & CellWhite);
    SetHighlightSquares(c3, d4);
    struct Case {
        bool flipped;
        int c3x, c3y, d4x, d4y;
    } cases[] = {{false, 2, 5, 3, 4}, {true, 5, 2, 4, 3}};
    for (const Case& c : cases) {
        FlippedView = c.flipped;
        HighlightLastMove = 1;
        Paint();
        for (auto [x, y] : {std::pair{c.c3x, c.c3y}, std::pair{c.d4x, c.d4y}}) {
            // The frame is two pixels wide: offsets 0 and 1 are green and offset 2 shows the dark
            // square. (20, 49) checks the bottom edge.
            EXPECT_EQ(InCell(x, y, 0, 20), kGreen) << x << "," << y;
            EXPECT_EQ(InCell(x, y, 1, 20), kGreen);
            EXPECT_EQ(InCell(x, y, 2, 20), kDark);
            EXPECT_EQ(InCell(x, y, 20, 49), kGreen);
        }
        EXPECT_EQ(InCell(c.d4x, c.d4y, 25, 25), ImageCentre(kArtWhiteKing));
        EXPECT_EQ(InCell(c.c3x, c.c3y, 25, 25), kDark) << "c3 is empty after the move";
        // The cell to the right of c3 is a light square in both views, because (3+5) and (6+2) are
        // even.
        EXPECT_EQ(InCell(c.c3x + 1, c.c3y, 0, 20), kLight) << "no frame elsewhere";

        // With highlighting off, the same frame pixels must fall back to the square's colour.
        HighlightLastMove = 0;
        Paint();
        EXPECT_EQ(InCell(c.c3x, c.c3y, 0, 20), kDark) << "no frame when highlighting is off";
        EXPECT_EQ(InCell(c.d4x, c.d4y, 0, 20), kDark);
    }
}

TEST_F(BoardPaint, SetupPaletteShowsTheFourPiecesInItsOrder) {
    // Clears the board so that only the palette paints pieces.
    ClearBoard();
    Paint(true);
    const PieceArt order[4] = {kArtWhiteMan, kArtBlackMan, kArtWhiteKing, kArtBlackKing};
    // The palette row lies 450 px below the board corner, and its first piece is in column 2 (x
    // offset 100). The order matches PaletteArtIndex for columns 2 to 5.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(50 + 100 + 50 * i + 25, 50 + 450 + 25), ImageCentre(order[i])) << i;
    EXPECT_EQ(InCell(1, 0, 25, 25), kDark) << "the cleared board has no pieces";
}

}  // namespace
