// Checks of a board array handed in through the board-array interface
// (getmove, islegal), shared by the engines that take one. Only the dark
// squares (x + y even) are read; each must hold 0 (empty), 5 or 9 (the side
// that starts on ranks 6-8, colour bit 1), or 6 or 10 (the side that starts
// on ranks 1-3, colour bit 2).
#pragma once

#include "board_array.h"

// The colour of a valid square code: 1, 2, or 0 for an empty square;
// -1 for a code that is not valid.
inline int BoardArrayCodeColour(int code) {
    switch (code) {
        case 0: return 0;
        case PieceSecondMan:
        case PieceSecondKing: return PieceColourSecond;
        case PieceFirstMan:
        case PieceFirstKing: return PieceColourFirst;
        default: return -1;
    }
}

// True when the array is not null, the colour to move is 1 or 2, every dark
// square holds a valid code and neither colour has more than
// maxPiecesPerColour pieces.
inline bool BoardArrayIsValid(const int board[8][8], int color, int maxPiecesPerColour) {
    if (!board || (color != PieceColourFirst && color != PieceColourSecond)) return false;
    int count[3] = {0, 0, 0};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            if ((x + y) % 2 != 0) continue;
            const int colour = BoardArrayCodeColour(board[x][y]);
            if (colour < 0) return false;
            ++count[colour];
        }
    return count[PieceColourFirst] <= maxPiecesPerColour && count[PieceColourSecond] <= maxPiecesPerColour;
}
