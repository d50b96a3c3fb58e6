// The pictures drawn in code and the resource script; no display needed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "artwork.h"
#include "resources.h"

using namespace plat;

namespace {

const PieceArt kPieces[] = {kArtWhiteMan, kArtWhiteKing, kArtBlackMan, kArtBlackKing};

// Black and White test the first three bytes of one pixel, so any other colour, grey or
// anti-aliased, counts as neither.
bool Black(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
bool White(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// With a width of 100, as the resource test expects for the piece bitmaps, image column x pairs
// with mask column 51 + x. So x = 0 uses column 51, and x = 49 reaches column 100, which lies
// outside the bitmap. Column 50, the middle one, sits between the image and the mask.
TEST(Artwork, PieceMasksCoverExactlyTheImageForTheBoardBlit) {
    // The board paint ANDs the mask taken from column 51 on, then ORs the
    // image from column 0: every image pixel must sit under a black mask
    // pixel and every other pixel under a white one, or the square shows
    // through the piece or a black fringe appears.
    const int w = kPieceBitmapWidth;
    // Each of the four arts goes through the same checks, and a fresh bitmap is built on every
    // pass.
    for (PieceArt piece : kPieces) {
        std::vector<uint8_t> bmp = MakePieceBitmap(piece);
        // Three bytes per pixel with no row padding, so pixel (x, y) starts at byte (y * w + x) *
        // 3.
        ASSERT_EQ(bmp.size(), (size_t)w * kPieceBitmapHeight * 3);
        int inside = 0;
        for (int y = 0; y < kPieceBitmapHeight; ++y) {
            // Only the left half is walked as image, and every mask pixel is reached through the
            // column it pairs with.
            for (int x = 0; x < w / 2; ++x) {
                const uint8_t* image = &bmp[(y * w + x) * 3];
                int maskX = kPieceMaskColumn + x;
                // A column whose mask would fall past the right edge can never be masked, so the
                // image must stay black there and add nothing when ORed.
                if (maskX >= w) {
                    EXPECT_TRUE(Black(image)) << "no mask exists for image column " << x;
                    continue;
                }
                const uint8_t* mask = &bmp[(y * w + maskX) * 3];
                ASSERT_TRUE(Black(mask) || White(mask)) << "the mask is two-coloured";
                // The image is non-black exactly where the mask is black. An image pixel over a
                // white mask mixes with the square, and a black mask under a black image punches a
                // black hole.
                EXPECT_EQ(!Black(image), Black(mask)) << piece << " at " << x << "," << y;
                // Black and White return bool, so inside counts the black mask pixels, which is
                // the piece's area in the cell.
                inside += Black(mask);
            }
            EXPECT_TRUE(White(&bmp[(y * w + w / 2) * 3])) << "mask column 50 belongs to no image column";
        }
        // With a height of 50, a 50 by 50 cell holds 2500 pixels. The piece must cover between
        // 1200 and 2000 of them, so a blank or a full mask fails.
        EXPECT_GT(inside, 1200) << "a piece fills most of its cell";
        EXPECT_LT(inside, 2000);
    }
}

TEST(Artwork, PiecesDifferByColourAndKingsShowACrown) {
    auto centre = [](PieceArt piece, int x, int y) {
        std::vector<uint8_t> bmp = MakePieceBitmap(piece);
        const uint8_t* p = &bmp[(y * kPieceBitmapWidth + x) * 3];
        return p[0] + p[1] + p[2];
    };
    // The test sums the three channels, whose top is 765. The white man must be above 500 at the
    // centre and the black man below 250.
    EXPECT_GT(centre(kArtWhiteMan, 25, 25), 500);
    EXPECT_LT(centre(kArtBlackMan, 25, 25), 250);
    // A king must differ somewhere from the man of its colour.
    EXPECT_NE(MakePieceBitmap(kArtWhiteMan), MakePieceBitmap(kArtWhiteKing));
    EXPECT_NE(MakePieceBitmap(kArtBlackMan), MakePieceBitmap(kArtBlackKing));
    // The crown is gold: much more red than blue at the piece's centre.
    for (PieceArt king : {kArtWhiteKing, kArtBlackKing}) {
        std::vector<uint8_t> bmp = MakePieceBitmap(king);
        // Row 27, column 25 sits just below the centre, where the crown is checked on both kings.
        const uint8_t* p = &bmp[(27 * kPieceBitmapWidth + 25) * 3];
        // The first channel minus the third must exceed 100 for both kings, so the pixel is gold
        // and not white, black or grey.
        EXPECT_GT(p[0] - p[2], 100) << king;
    }
}

TEST(Artwork, BackgroundPatternTilesWithoutSeams) {
    std::vector<uint8_t> pattern = MakeBackgroundPattern();
    ASSERT_EQ(pattern.size(), (size_t)kPatternSize * kPatternSize * 3);
    // at wraps both coordinates by 128, so a 128 by 128 tile is assumed. k picks the channel.
    auto at = [&](int x, int y, int k) { return (int)pattern[((y % 128) * 128 + (x % 128)) * 3 + k]; };
    // Differences across the tile's edges are like those inside it.
    double inside = 0, acrossX = 0, acrossY = 0;
    for (int y = 0; y < 128; ++y) {
        for (int k = 0; k < 3; ++k) {
            // inside adds, for every row and channel, the 127 differences between neighbouring
            // columns in the tile.
            for (int x = 0; x < 127; ++x) inside += abs(at(x + 1, y, k) - at(x, y, k));
            // acrossX adds one difference per row and channel: the last column against the first,
            // which is where two tiles meet side by side.
            acrossX += abs(at(0, y, k) - at(127, y, k));
            // Here y serves as the column, so acrossY compares the top row with the bottom row,
            // which is where two tiles meet when stacked.
            acrossY += abs(at(y, 0, k) - at(y, 127, k));
        }
    }
    // Dividing by 127 turns inside into the total for one average column boundary, which is on the
    // same scale as each across sum.
    inside /= 127.0;
    EXPECT_LT(acrossX, 2.0 * inside);
    EXPECT_LT(acrossY, 2.0 * inside + 1);
    // Light enough for black and blue text.
    long sum = 0;
    for (uint8_t v : pattern) sum += v;
    // The mean over every byte of every channel must be above 170 of 255.
    EXPECT_GT(sum / (long)pattern.size(), 170);
}

TEST(Artwork, CursorsAreOpaquePiecesOnTransparency) {
    for (PieceArt piece : kPieces) {
        std::vector<uint8_t> cursor = MakePieceCursor(piece);
        // Cursors have four bytes per pixel, and byte 3 is alpha.
        ASSERT_EQ(cursor.size(), (size_t)kCursorSize * kCursorSize * 4);
        auto alpha = [&](int x, int y) { return cursor[(y * kCursorSize + x) * 4 + 3]; };
        // The centre and a point near the top edge must be fully opaque, while the opposite
        // corners stay fully transparent.
        EXPECT_EQ(alpha(16, 16), 255);
        EXPECT_EQ(alpha(16, 4), 255);
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(31, 31), 0);
    }
    // Cursors for pieces of opposite colours must differ.
    EXPECT_NE(MakePieceCursor(kArtWhiteMan), MakePieceCursor(kArtBlackMan));
}

TEST(Resources, BitmapsAndCursorsHaveTheirSizes) {
    struct Case {
        int id, width, height;
    } cases[] = {{IDB_BACKGROUND, 128, 128}, {IDB_WHITE_MAN, 100, 50}, {IDB_WHITE_KING, 100, 50},
                 {IDB_BLACK_MAN, 100, 50},   {IDB_BLACK_KING, 100, 50}, {IDB_ABOUT, 100, 50}};
    for (const Case& c : cases) {
        HBITMAP bitmap = LoadBitmap(c.id);
        ASSERT_NE(bitmap, nullptr) << c.id;
        int w, h;
        GetBitmapSize(bitmap, &w, &h);
        EXPECT_EQ(w, c.width) << c.id;
        EXPECT_EQ(h, c.height) << c.id;
        DeleteObject(bitmap);
    }
    // An id that the script does not define gives null rather than some fallback bitmap.
    EXPECT_EQ(LoadBitmap(4242), nullptr);
    // The list holds the four piece cursors and also IDC_ARROW and IDC_WAIT, and each must load.
    const int cursors[] = {IDC_WHITE_MAN, IDC_WHITE_KING, IDC_BLACK_MAN, IDC_BLACK_KING, IDC_ARROW, IDC_WAIT};
    for (int id : cursors) {
        HCURSOR cursor = LoadCursor(id);
        EXPECT_NE(cursor, nullptr) << id;
        DestroyCursor(cursor);
    }
}

TEST(Resources, MenusHoldEveryCommandWithItsInitialMark) {
    HMENU main = LoadMenu(IDR_MAIN_MENU);
    HMENU setup = LoadMenu(IDR_SETUP_MENU);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(setup, nullptr);
    struct Item {
        int id;
        const char* text;
        int state;
    } mainItems[] = {
        {IDM_LOAD_GAME, "Load game...", MF_UNCHECKED},
        {IDM_SAVE_GAME, "Save game...", MF_UNCHECKED},
        {IDM_RESTORE_POSITION, "Restore position", MF_UNCHECKED},
        {IDM_SAVE_POSITION, "Save position", MF_UNCHECKED},
        {IDM_EXIT, "Exit", MF_UNCHECKED},
        {IDM_RESET, "Reset", MF_UNCHECKED},
        {IDM_NEW_GAME_WHITE, "New game as white", MF_UNCHECKED},
        {IDM_NEW_GAME_BLACK, "New game as black", MF_UNCHECKED},
        {IDM_CONTINUE_WHITE, "Continue as white", MF_UNCHECKED},
        {IDM_CONTINUE_BLACK, "Continue as black", MF_UNCHECKED},
        {IDM_ANALYSE, "Analyse", MF_UNCHECKED},
        {IDM_ENGINES_MATCH, "Engines match", MF_UNCHECKED},
        {IDM_SETUP_POSITION, "Setup position", MF_UNCHECKED},
        {IDM_ENGINES, "Engines...", MF_UNCHECKED},
        {IDM_UNDO_MOVE, "Undo move", MF_UNCHECKED},
        {IDM_REDO_MOVE, "Redo move", MF_UNCHECKED},
        {IDM_START_POSITION, "Start position", MF_UNCHECKED},
        {IDM_FINAL_POSITION, "Final position", MF_UNCHECKED},
        {IDM_FLIP_VIEW, "Flip view", MF_UNCHECKED},
        {IDM_HIGHLIGHT_LAST_MOVE, "Highlight last move", MF_CHECKED},
        {IDM_SOUND, "Sound", MF_CHECKED},
        {IDM_HIDE_EVALUATION, "Hide evaluation", MF_UNCHECKED},
        {IDM_TIME_CONTROL, "Time control...", MF_UNCHECKED},
        {IDM_ENGINE_OPTIONS, "Engine options...", MF_UNCHECKED},
        {IDM_ABOUT, "About", MF_UNCHECKED},
    },
      setupItems[] = {
          {IDM_SETUP_DONE, "Done", MF_UNCHECKED},
          {IDM_SETUP_INITIAL_POSITION, "Initial position", MF_UNCHECKED},
          {IDM_SETUP_CLEAR_BOARD, "Clear board", MF_UNCHECKED},
          {IDM_SETUP_WHITE_TO_MOVE, "White to move", MF_CHECKED},
          {IDM_SETUP_BLACK_TO_MOVE, "Black to move", MF_UNCHECKED},
      };
    for (const Item& item : mainItems) {
        EXPECT_EQ(GetMenuItemText(main, item.id), item.text) << item.id;
        EXPECT_EQ(GetMenuItemState(main, item.id), item.state) << item.id;
        // A state of -1 means the id is not in that menu, so no main-menu command may appear in
        // the setup menu.
        EXPECT_EQ(GetMenuItemState(setup, item.id), -1) << item.id;
    }
    for (const Item& item : setupItems) {
        EXPECT_EQ(GetMenuItemText(setup, item.id), item.text) << item.id;
        EXPECT_EQ(GetMenuItemState(setup, item.id), item.state) << item.id;
    }
    // Each load is a menu of its own.
    HMENU another = LoadMenu(IDR_MAIN_MENU);
    // Unchecking Sound in a second load of the main menu must leave the first load checked, so
    // each load returns its own copy of the items.
    CheckMenuItem(another, IDM_SOUND, MF_UNCHECKED);
    EXPECT_EQ(GetMenuItemState(main, IDM_SOUND), (int)MF_CHECKED);
    // Main, setup and the second copy are all released.
    for (HMENU menu : {main, setup, another}) DestroyMenu(menu);
}

// A command is found only when the key and the whole modifier set match. 'S' with Ctrl and Alt
// together gives -1 even though 'S' with Ctrl and 'S' with Alt each map to a command.
TEST(Resources, AcceleratorsMatchKeyAndModifiersExactly) {
    HACCEL table = LoadAccelerators(IDR_ACCELERATORS);
    ASSERT_NE(table, nullptr);
    struct Case {
        uint16_t key;
        uint8_t modifiers;
        int command;
    } cases[] = {
        {VK_END, 0, IDM_FINAL_POSITION},          {VK_INSERT, 0, IDM_REDO_MOVE},
        {VK_HOME, 0, IDM_START_POSITION},         {VK_DELETE, 0, IDM_UNDO_MOVE},
        {'S', FCONTROL, IDM_SAVE_POSITION},       {'F', 0, -1},
        {VK_F9, 0, IDM_ANALYSE},                  {'S', FALT, IDM_SETUP_POSITION},
        {'F', FCONTROL, IDM_FLIP_VIEW},           {'S', 0, -1},
        {'S', FCONTROL | FALT, -1},               {'F', FCONTROL | FSHIFT, -1},
        {VK_F9, FSHIFT, -1},                      {VK_DELETE, FCONTROL, -1},
        {'X', FCONTROL, -1},
    };
    for (const Case& c : cases) {
        // A result of -1 means no entry matched.
        EXPECT_EQ(FindAccelerator(table, c.key, c.modifiers), c.command) << c.key << " " << (int)c.modifiers;
    }
    // A null table gives -1 rather than failing.
    EXPECT_EQ(FindAccelerator(nullptr, VK_F9, 0), -1);
    DestroyAcceleratorTable(table);
}

TEST(Resources, DialogsHaveTheirTitlesAndControls) {
    struct Case {
        int id;
        const char* title;
        std::vector<int> ids;
    } cases[] = {
        {IDD_TIME_CONTROL, "Time control", {IDC_BASE_TIME, IDC_INCREMENT, IDOK, IDCANCEL}},
        {IDD_OPTIONS, "Options", {IDC_MEMORY_LIMIT, IDC_PONDER, IDOK, IDCANCEL}},
        {IDD_ABOUT, "About", {IDOK}},
        {IDD_SELECT_ENGINES, "Select engines...", {IDC_FIRST_ENGINE, IDC_SECOND_ENGINE, IDOK, IDCANCEL}},
    };
    for (const Case& c : cases) {
        const DialogTemplate* dialog = FindDialogTemplate(c.id);
        ASSERT_NE(dialog, nullptr) << c.id;
        EXPECT_STREQ(dialog->title, c.title);
        std::vector<int> ids;
        std::vector<std::string> texts;
        for (int i = 0; i < dialog->count; ++i) {
            // Labels carry IDC_STATIC and are left out of ids, but their text is still kept. The
            // remaining ids must match the expected list in template order.
            if (dialog->controls[i].id != IDC_STATIC) ids.push_back(dialog->controls[i].id);
            texts.push_back(dialog->controls[i].text);
            // Each control's right and bottom edges must lie within the dialog's own width and
            // height.
            EXPECT_LE(dialog->controls[i].x + dialog->controls[i].width, dialog->width) << c.title;
            EXPECT_LE(dialog->controls[i].y + dialog->controls[i].height, dialog->height) << c.title;
        }
        EXPECT_EQ(ids, c.ids) << c.title;
        if (c.id == IDD_TIME_CONTROL) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), "Base time (min)"), texts.end());
            EXPECT_NE(std::find(texts.begin(), texts.end(), "Incremental time (sec)"), texts.end());
        }
        if (c.id == IDD_OPTIONS) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), "Memory limit (MB)"), texts.end());
            EXPECT_NE(std::find(texts.begin(), texts.end(), "Ponder mode"), texts.end());
        }
        if (c.id == IDD_ABOUT) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), "Vorantex GUI 1.27"), texts.end());
            // The About dialog's first control must carry a bitmap.
            EXPECT_NE(dialog->controls[0].bitmap, nullptr) << "the About picture";
        }
        if (c.id == IDD_SELECT_ENGINES) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), "First"), texts.end());
            EXPECT_NE(std::find(texts.begin(), texts.end(), "Second"), texts.end());
        }
    }
    // An id that no dialog uses gives a null template.
    EXPECT_EQ(FindDialogTemplate(4242), nullptr);
}

}  // namespace
