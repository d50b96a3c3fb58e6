// Zetpel's static evaluation: a dispatch table of evaluators indexed by the
// material on the board, and beside it the depth table that tells how many
// plies the search may still go after a capture or promotion into a known
// ending. Scores are from White's point of view.
#pragma once

#include <stdint.h>

#include "board.h"

namespace zetpel {

typedef int (*Evaluator)(int side);

enum : int { kMaterialEntries = 16 * 16 * 16 * 16 };

extern Evaluator EvaluatorTable[kMaterialEntries];
extern int32_t TableDepth[kMaterialEntries];

// Index of a material configuration.
inline int MaterialIndex(int whiteKings, int whiteMen, int blackKings, int blackMen) {
    return (whiteKings & 15) * 4096 + (whiteMen & 15) * 256 + (blackKings & 15) * 16 + (blackMen & 15);
}
inline int CurrentMaterial() {
    return MaterialIndex(kingCount[kWhite], menCount[kWhite], kingCount[kBlack], menCount[kBlack]);
}
// The evaluator of the current material with the given side to move.
inline int Evaluate(int side) { return EvaluatorTable[CurrentMaterial()](side); }

// Rebuilds both tables from the tables now loaded.
void FillEvaluatorTables();

int EvaluateOpening(int side);
int EvaluateMiddle(int side);
int EvaluateEnding(int side);

int NullEvaluator(int side);
int EvaluateThreeKingsVsKing(int side);
int EvaluateKingVsThreeKings(int side);
int EvaluateThreeKingsVsKingAndMan(int side);
int EvaluateThreePiecesVsKing(int side);
int EvaluateKingVsThreePieces(int side);
int EvaluateTwoMenVsKing(int side);

}  // namespace zetpel
