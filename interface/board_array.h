// The board-array interface for hosts outside the suite: getmove,
// enginecommand and islegal.
#pragma once

#include <stdint.h>

#include "ei_call.h"

// HostBoard8x8: element [x][y], x the file (0 = a), y the rank (0 = rank 1);
// dark squares are those with x + y even.
typedef int HostBoard8x8[8][8];

// PieceCode: 4 is the man bit, 8 the king bit; 2 is the colour of the side
// that starts on ranks 1-3 and moves first, 1 the other side.
enum PieceCode {
    PieceEmpty = 0,
    PieceColourFirst = 2,
    PieceColourSecond = 1,
    PieceManBit = 4,
    PieceKingBit = 8,
    PieceFirstMan = 6,
    PieceFirstKing = 10,
    PieceSecondMan = 5,
    PieceSecondKing = 9,
};

// The 268-byte move record that getmove and islegal fill.
struct HostMoveRecord {
    int32_t jumps;
    int32_t newpiece;
    int32_t oldpiece;
    int32_t from[2];
    int32_t to[2];
    int32_t path[12][2];
    int32_t del[12][2];
    int32_t delpiece[12];
};
static_assert(sizeof(HostMoveRecord) == 268, "HostMoveRecord is 67 words");

extern "C" {
typedef int(EI_CALL* getmove_t)(int board[8][8], int color, double maxtime, char* str, int* playnow,
                                int info, int moreinfo, HostMoveRecord* move);
typedef int(EI_CALL* enginecommand_t)(const char* command, char* reply);
typedef int(EI_CALL* islegal_t)(int board[8][8], int color, int from, int to, HostMoveRecord* move);
}
