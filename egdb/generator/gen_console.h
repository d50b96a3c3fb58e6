// The generator's console dialogue and the generation of pairs of tables.
#pragma once

// Exit statuses of the program.
enum GeneratorStatus {
    GeneratorOk = 0,
    GeneratorBadInput = 1,         // the answer was not a number
    GeneratorOutOfMemory = 2,      // a table could not be allocated
    GeneratorWriteFailed = 3,      // a table file could not be written
    GeneratorVerifyFailed = 4,     // verification found wrong values; that pair was not written
    GeneratorInternalError = 5,    // a successor's table was missing while solving
};

// The dialogue and the run: title, the number of pieces from standard input,
// loading every table file present, then every missing pair of 2..N pieces.
int GeneratorMain();
// Every pair of n pieces, with the banner and the time taken.
int GeneratePieceCount(int n);
// One split (side to move first) and its colour twin: solved, verified and
// written unless both tables are present.
int GeneratePair(int wk, int bk, int wm, int bm);
