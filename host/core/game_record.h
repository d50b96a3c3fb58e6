// The record of the game being played, the game file games.pdn and the
// position file p1.pos.
//
// The record holds every ply of the game with its short move text, the
// number of plies currently played on the board (the undo/redo index), the
// position where the game began and the result. It grows with the game, so
// every move made on the board is recorded however long the game runs and
// stepping back and forth always restores the board. Everything here runs on
// the window thread.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "board_model.h"

inline constexpr const char* kGameFileName = "games.pdn";
inline constexpr const char* kPositionFileName = "p1.pos";

struct GamePly {
    MoveRecord move;        // copied by value
    std::string shortText;  // its ShortMoveText
    uint8_t mover;          // the side that made it (1 White, 0 Black)
};

enum { kGameResultSize = 8, kStartPositionTextSize = 256 };

struct GameRecordState {
    std::vector<GamePly> plies;  // the recorded plies; size() is the count
    int32_t index = 0;           // plies currently played on the board; the
                                 // ply at the index is the next to redo
    // The PDN position text of the position where the game began; empty for
    // the initial position.
    char startPosition[kStartPositionTextSize] = "";
    char result[kGameResultSize] = "*";
};

extern GameRecordState GameRecord;

// The number of plies recorded.
inline int32_t GameRecordCount() { return static_cast<int32_t>(GameRecord.plies.size()); }

// Starts an empty record: no plies, result "*", and the start position text
// made from the PositionString given, or empty when position is null (a game
// from the initial position).
void NewGameRecord(const char* position);

// Records a legal move just before it is made on the board by the side to
// move: the plies after the index (the redo tail) are dropped, the move is
// appended and the index follows.
void RecordMove(const MoveRecord* move, const char* shortText);

// Sets the result text ("*", "1-0", "0-1", "1/2-1/2").
void SetGameResult(const char* result);

// Takes back the ply before the index on the board, gives the move back to
// the side that made it and highlights the ply's squares. False (and nothing
// changes) at the start of the record.
bool StepBack();
// Makes the ply at the index again, highlights its squares and gives the
// move to the other side. False (and nothing changes) at the end.
bool StepForward();
// Steps back to the start / forward to the end of the record.
void GoToStart();
void GoToEnd();

// Appends the game to games.pdn in the working folder (created when
// missing): its tags, an empty line, the move line with every recorded ply
// and the result, and an empty line. When the file cannot be written a
// message box says so (caption "Error"), the file is left as it was and the
// result is false.
bool SaveGameToPdn();

// Writes the board's PositionString (33 characters, no line break) to p1.pos
// in the working folder, replacing the file. When it cannot be written a
// message box says so (caption "Error"), an earlier p1.pos stays as it was
// and the result is false.
bool SavePositionFile();
// Reads the first white-space-delimited word of p1.pos and, when it is a
// sound PositionString, clears the highlight, puts it on the board and asks
// for a repaint. A missing file or a word that is not a sound position (too
// short, too long, other characters, more than 12 pieces of a colour) leaves
// the board as it was, shows a message box that says why (caption "Error")
// and gives false.
bool RestorePositionFile();
