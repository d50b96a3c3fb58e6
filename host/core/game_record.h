// The record of the game being played: every ply with its short move text,
// the number of plies currently played on the board, and the result text.
// The record grows with the game, so it never falls out of step with the
// board however long a game runs.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "board_model.h"

struct GamePly {
    MoveRecord move;        // copied by value
    std::string shortText;  // its ShortMoveText
};

enum { kGameResultSize = 8 };

struct GameRecordState {
    std::vector<GamePly> plies;  // the recorded plies; size() is the count
    int32_t index = 0;           // plies currently played on the board
    char result[kGameResultSize] = "*";
};

extern GameRecordState GameRecord;

// Records a legal move just before it is made: the plies after the index
// (the redo tail) are dropped, the move is appended and the index follows.
void RecordMove(const MoveRecord* move, const char* shortText);
// Sets the result text ("*", "1-0", "0-1", "1/2-1/2").
void SetGameResult(const char* result);
