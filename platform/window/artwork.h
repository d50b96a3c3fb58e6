// The program's pictures, drawn in code: the background pattern, the four
// piece bitmaps with their masks, the four piece cursors and the About
// picture. Pixels are RGB (or RGBA for cursors), rows top down.
#pragma once

#include <stdint.h>

#include <vector>

namespace plat {

enum PieceArt { kArtWhiteMan, kArtWhiteKing, kArtBlackMan, kArtBlackKing };

enum : int {
    kPatternSize = 128,       // the background pattern is square
    kPieceBitmapWidth = 100,  // piece on black in columns 0..49, mask in 50..99
    kPieceBitmapHeight = 50,
    // The board paint takes each cell's mask from this column on, so the mask
    // is drawn one column to the right of the image half's mirror position:
    // mask column kPieceMaskColumn + c belongs to image column c.
    kPieceMaskColumn = 51,
    kCursorSize = 32,  // piece cursors, hot spot in the middle
    kAboutWidth = 100,
    kAboutHeight = 50,
};

// 128 x 128 RGB, seamless when tiled.
std::vector<uint8_t> MakeBackgroundPattern();
// 100 x 50 RGB: the piece on black on the left; on the right its mask, black
// where the piece is and white elsewhere.
std::vector<uint8_t> MakePieceBitmap(PieceArt piece);
// 32 x 32 RGBA, transparent outside the piece.
std::vector<uint8_t> MakePieceCursor(PieceArt piece);
// 100 x 50 RGB.
std::vector<uint8_t> MakeAboutPicture();

}  // namespace plat
