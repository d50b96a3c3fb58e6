// The host's own rules, with which it referees every game whatever the
// engines play: men step forward and capture in all four directions, kings
// fly, capture is compulsory and goes on while any jump is possible, and a
// man that reaches its last rank during a capture goes on as a man and is
// crowned only where the move ends.
//
// The generators append to one global move list in a fixed order; that order
// is part of the behaviour (the first listed move is the one played when
// several match a user's or an opening's input), so it must not change.
#pragma once

#include <stdint.h>

#include "board.h"

// ---- The move list ------------------------------------------------------------

enum { kHostMoveListSize = 16384 };

extern MoveRecord HostMoveList[kHostMoveListSize];
// The first free record.
extern MoveRecord* HostMoveListEnd;
// Set when a generator found more moves than the list holds (the extra moves
// are dropped); cleared by ResetMoveList.
extern bool HostMoveListOverflow;

void ResetMoveList();
inline int HostMoveCount() { return static_cast<int>(HostMoveListEnd - HostMoveList); }
// The checked append: the next free record, or null (and the overflow flag
// set) when the list is full.
MoveRecord* AppendMoveRecord();

// ---- Generators -----------------------------------------------------------------

// Append every complete capture sequence / every non-capturing move of that
// colour. They never reset the list.
void GenerateWhiteCaptures();
void GenerateBlackCaptures();
void GenerateWhiteQuietMoves();
void GenerateBlackQuietMoves();
// The legal moves of the side to move: ResetMoveList, its captures, and only
// when there are none its quiet moves. Returns the number of moves listed.
int GenerateLegalMoves();

// The inner routines of the generators. cell is a board cell; path is the
// capture under construction (from, promotion 0, captured entries 0..count-1);
// found is set by a jump that starts a continuation.
void AddWhiteManStep(BoardCell* cell, int step);
void AddBlackManStep(BoardCell* cell, int step);
void AddKingSlides(BoardCell* cell, int step);
void FirstKingJumpWhite(BoardCell* cell, int step);
void FirstKingJumpBlack(BoardCell* cell, int step);
void WhiteKingCapturePath(BoardCell* cell, MoveRecord* path, int count, int step);
void BlackKingCapturePath(BoardCell* cell, MoveRecord* path, int count, int step);
void WhiteKingJump(BoardCell* cell, MoveRecord* path, int count, int newStep, int step, bool* found);
void BlackKingJump(BoardCell* cell, MoveRecord* path, int count, int newStep, int step, bool* found);
void WhiteManJump(BoardCell* cell, MoveRecord* path, int count, int forbiddenStep, int step, bool* found);
void BlackManJump(BoardCell* cell, MoveRecord* path, int count, int forbiddenStep, int step, bool* found);
void WhiteManCapturePath(BoardCell* cell, MoveRecord* path, int count, int forbiddenStep);
void BlackManCapturePath(BoardCell* cell, MoveRecord* path, int count, int forbiddenStep);
// Copies from, promotion and the first count captured entries (with their
// flags) of path into record, with a null captured entry after them when
// count is below 12. The caller sets to (and a man's promotion).
void CopyCapturePath(MoveRecord* record, const MoveRecord* path, int count);

// ---- Make and unmake ----------------------------------------------------------------

// Change the board and the lists only; the caller flips the side to move.
// Unmake takes back the last move made that has not been taken back.
void MakeWhiteMove(const MoveRecord* move);
void MakeBlackMove(const MoveRecord* move);
void UnmakeWhiteMove(const MoveRecord* move);
void UnmakeBlackMove(const MoveRecord* move);

// ---- Engine moves, openings and the end of a match game ------------------------------

// Checks an engine's move text against the legal moves of the side to move.
// On a match it rewrites the text in place as the canonical FullMoveText
// (never longer than the text given), highlights the move, keeps
// KingMoveCount, records the move, makes it and flips the side to move.
// Otherwise (no legal move, or a text that names none) it returns false and
// changes nothing but the move list.
bool ApplyEngineMoveText(char* text);

// One line of the openings file to a PositionString (out holds 34 bytes).
// A line with 'w' or 'W' anywhere is a position: when ValidatePositionString
// accepts it (trailing white space aside) it is copied to out; otherwise out
// and the board are left alone, *refusal (when given) gets the reason and the
// result is false. Any other line is a list of moves played on the host board
// from the initial position; a token that cannot be played shows "No such
// move found" with the token as caption and is passed over; the result is
// true.
bool MovesTextToPositionString(const char* line, char* out, const char** refusal = nullptr);
// Plays one opening token of the pass (".") or quiet forms (c3d4, cd4) for
// the side to move; false when it does not play it. Leaves the move list
// empty.
bool ApplyOpeningQuietToken(const char* token);

// True when the quiet king moves make the game a draw.
bool IsDrawByKingMoves();
// Called after every engine move of a match: true when the game is over; the
// result then stands in the game record and is counted in the MatchScore.
bool MatchGameOver();
