// The board-array interface for hosts outside the suite: getmove searches a
// position given as an 8x8 array and returns it after the engine's move,
// islegal checks one move and describes it in the 268-byte move record, and
// enginecommand is a one-line text command channel. The plug-in exports all
// three under these names with C linkage; the tests call them here.
//
// The array (element [x][y], x the file, y the rank; only the dark squares,
// x + y even, are read and written) is read turned by 180 degrees: its
// pieces 5 (man) and 9 (king), the side that starts on ranks 6-8, are the
// engine's White; 6 and 10 its Black. color is the side to move: 1 for the
// pieces 5 and 9, 2 for 6 and 10.
//
// Refusals (result 0, array, record and engine untouched): a null board, a
// colour other than 1 and 2, a dark square holding anything but 0, 5, 6, 9
// and 10, more than 12 pieces of one colour, (getmove) a time that is not
// a number, and any call made while an engine-interface call (a think, a
// ponder hit, an analysis, or a window-thread call that changes the board)
// holds the engine. enginecommand answers then as well, except "set
// hashsize", which is refused (0, the size stays); "get hashsize" then
// reports the table in use without making it anew. Times are clamped to
// 1 ms .. 24 h. A null playnow means the search runs to its time; the
// caller's playnow is only read, and EI_Stop does not end a getmove search.
// str may be null; otherwise it must hold kBoardArrayTextSize bytes. A null
// move record is skipped.
//
// getmove and islegal put their position on the engine's board, which the
// engine interface shares: its next call finds the engine as after
// EI_SetupBoard of that position (getmove's after its move, with the other
// side to move; islegal's as given) in the array's square names and colours,
// White being the pieces 6 and 10: the out-of-step mark of the old position
// is gone, and an opponent move that is not a move there gives "move not
// found".
//
// getmove's result: 1 the engine wins, 2 it loses or has no move (the array
// is then unchanged), 3 otherwise; 0 for a refused call.
//
// enginecommand reads at most three words of 255 characters each and writes at most kBoardArrayTextSize bytes of reply; a
// null command or reply gives 0 with nothing written.
#pragma once

#include "board.h"
#include "board_array.h"

namespace sov {

enum : int { kBoardArrayTextSize = 256 };

extern HostMoveRecord SoveliandaMoveRecord;

int getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int info, int moreinfo,
            HostMoveRecord* move);
int islegal(int board[8][8], int color, int from, int to, HostMoveRecord* move);
int enginecommand(const char* command, char* reply);

// Cell -> (x, y) of the array square it is read from; (0, 0) off the board.
void SquareToXY(int cell, int32_t xy[2]);
// Fills SoveliandaMoveRecord from a move.
void FillHostMoveRecord(const CountedMove& m);

}  // namespace sov
