// The board-array interface for hosts outside the suite: getmove takes a
// whole position as an 8x8 array of integers, searches it for a fixed time
// and returns the position after the engine's move in the same array;
// enginecommand is a one-line text command channel. The plug-in exports both
// under these names with C linkage; the tests call them here directly.
//
// Board codes (HostBoard8x8, element [x][y] with x the file and y the rank;
// only the dark squares, x + y even, are read and written): 0 empty; a
// colour bit (2 the engine's White, who starts on ranks 1-3 and moves
// first; 1 its Black) with the man bit 4 or the king bit 8. On input a square
// is White's when bit 2 is set, else Black's when bit 1 is set, else empty,
// and a king when bit 8 is set; on output exactly 0, 5, 6, 9 and 10 are
// written.
//
// Limits of this engine:
// - getmove refuses (returns 0 and leaves the array and the engine as they
//   were) a null board, a time that is not a finite number above 0, a dark
//   square holding a value outside 0..15, and more than 12 pieces of one
//   colour, and any call made while an engine-interface call (a think, a
//   ponder, a ponder hit, an analysis, or a window-thread call that changes
//   the board) holds the engine. Times are clamped to 1 ms .. 24 h.
// - getmove's search ends by its time or when the caller sets *playnow (a
//   null playnow: by its time alone). The engine interface's stop (EI_Stop)
//   neither ends it nor is cleared by it.
// - getmove puts its position on the engine's board: the engine interface's
//   predicted line and out-of-step mark go with the old one, and its next
//   call finds the engine as after a new position (an opponent move that is
//   not a move there: "move not found", null).
// - "set hashsize" makes the table anew at once; beside an engine-interface
//   call it is refused ("?", 0) and the size stays. "get hashsize" answers
//   at any time with the size of the table in use.
// - The report buffer str may be null; otherwise it must hold
//   kBoardArrayTextSize bytes: the reports never write more. It is used only
//   while getmove runs.
// - enginecommand writes at most kBoardArrayTextSize bytes (its replies are
//   far shorter) and refuses, with "?" and 0, a command word longer than
//   kCommandWordSize - 1 characters; a null command or reply is refused with
//   0 and nothing written.
#pragma once

#include "board_array.h"  // interface/: HostBoard8x8, PieceCode, HostMoveRecord

namespace vorantex {

enum : int {
    kBoardArrayTextSize = 256,  // report buffer and command reply
    kCommandWordSize = 64,
    kBoardArrayHashMB = 32,     // the first getmove's table size
    kMaxPiecesPerColour = 12,
};

int getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int info, int moreinfo,
            HostMoveRecord* move);
int enginecommand(const char* command, char* reply);

// Whether getmove still has to set the engine up (set when the library is
// loaded, cleared by the first getmove).
bool BoardArrayFirstCall();

}  // namespace vorantex
