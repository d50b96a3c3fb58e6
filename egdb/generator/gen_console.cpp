// The console dialogue: title, prompt, loading, and the generation of every
// missing pair of tables in an order that makes each pair's successor tables
// exist before it is solved.
#include "gen_console.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>

#include <string>

#include "egdb_index.h"
#include "gen_board.h"
#include "gen_rules.h"
#include "gen_solver.h"
#include "gen_tables.h"
#include "platform.h"

namespace {

void LineEnd() {
    printf("\n");
    fflush(stdout);
}

// Reads a decimal integer from standard input as "%d" would, saturated at the
// limits of int; false when no number can be read.
bool ReadNumber(int* out) {
    // Whitespace is skipped and one sign is taken. A sign with no digit after it returns false
    // with the sign consumed. The character after the last digit is read and not put back.
    int c;
    do c = getchar();
    while (c != EOF && isspace(c));
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = getchar();
    }
    if (c == EOF || !isdigit(c)) return false;
    long long value = 0;
    for (; c != EOF && isdigit(c); c = getchar())
        if (value <= INT_MAX) value = value * 10 + (c - '0');
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    *out = static_cast<int>(value);
    return true;
}

bool TablePresent(int wk, int bk, int wm, int bm) { return DatabaseTable[DbSlot(wk, bk, wm, bm)] != nullptr; }

// Turns every value still unknown (pad pairs included) into a draw.
void UnknownToDraw(uint8_t* table, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) {
        const uint8_t b = table[i];
        // An unknown pair is binary 11. b & (b >> 1) & 0x55 sets the low bit of each such pair,
        // and times 3 covers both bits, which are then cleared to DbDraw. Example: 0xDB (pairs 11
        // 01 10 11) gives 0x41 and the mask 0xC3, and the result is 0x18 (00 01 10 00).
        const uint8_t unknown = b & (b >> 1) & 0x55;
        table[i] = static_cast<uint8_t>(b & ~(unknown * 3));
    }
}

}  // namespace

int GeneratePair(int wk, int bk, int wm, int bm) {
    const bool symmetric = wk == bk && wm == bm;
    // A symmetric split is its own twin, so one table serves it. A pair returns at once when both
    // tables exist, as it does when it comes round again as an earlier pair's twin.
    if (TablePresent(wk, bk, wm, bm) && TablePresent(bk, wk, bm, wm)) return GeneratorOk;

    char name[16], twinName[16];
    MakeDbFileName(name, wk, bk, wm, bm);
    MakeDbFileName(twinName, bk, wk, bm, wm);
    LineEnd();
    LineEnd();
    if (symmetric)
        printf("%s", name);
    else
        printf("%s and %s", name, twinName);
    LineEnd();

    // The twin has the same size: C(32 - M, wk) * C(32 - M - wk, bk) equals C(32 - M, bk) * C(32 -
    // M - bk, wk), and the men's factors only swap.
    const uint32_t size = TableBytes(wk, bk, wm, bm);
    const int splits[2][4] = {{wk, bk, wm, bm}, {bk, wk, bm, wm}};
    for (int t = 0; t < (symmetric ? 1 : 2); ++t) {
        const int* k = splits[t];
        uint8_t*& slot = DatabaseTable[DbSlot(k[0], k[1], k[2], k[3])];
        if (slot) continue;
        slot = AllocateUnknownTable(k[0], k[1], k[2], k[3]);
        if (!slot) return GeneratorOutOfMemory;
    }

    // 4 * size is the number of 2-bit values the bytes hold, the pad pairs included.
    switch (SolvePair(wk, bk, wm, bm, 4ull * size)) {
        case SolveOk: break;
        case SolveOutOfMemory: return GeneratorOutOfMemory;
        case SolveMissingTable: return GeneratorInternalError;
    }

    for (int t = 0; t < (symmetric ? 1 : 2); ++t) {
        const int* k = splits[t];
        UnknownToDraw(DatabaseTable[DbSlot(k[0], k[1], k[2], k[3])], size);
    }
    printf("Verifing...\r");
    fflush(stdout);
    const int64_t errors = VerifyPair(wk, bk, wm, bm);
    if (errors != 0) {
        // The joined string lives until the end of the full statement, so its c_str stays valid
        // through printf.
        printf("Verification failed: %s not written\n", symmetric ? name : (name + std::string(" and ") + twinName).c_str());
        fflush(stdout);
        return GeneratorVerifyFailed;
    }

    int status = GeneratorOk;
    // Both tables are written even when the first write fails. Either failure gives
    // GeneratorWriteFailed.
    if (WriteDatabase(wk, bk, wm, bm) != TableIoOk) status = GeneratorWriteFailed;
    if (!symmetric && WriteDatabase(bk, wk, bm, wm) != TableIoOk) status = GeneratorWriteFailed;
    return status;
}

int GeneratePieceCount(int n) {
    const uint32_t start = plat::GetTickCount();
    LineEnd();
    printf("------------------------------------");
    LineEnd();
    printf("-                                  -");
    LineEnd();
    printf("-  Generating %d-pieces databases   -", n);
    LineEnd();
    printf("-                                  -");
    LineEnd();
    printf("------------------------------------");
    LineEnd();

    // s is the piece count of the side to move, up to half of n; the twin covers the larger side.
    // Example n = 3: s = 1 yields (1,2,0,0), (1,1,0,1), (1,0,0,2), (0,2,1,0), (0,1,1,1), (0,0,1,2)
    // as (wk, bk, wm, bm).
    for (int s = 1; s <= n / 2; ++s)
        for (int wm = 0; wm <= s; ++wm)
            for (int bm = 0; bm <= n - s; ++bm) {
                const int status = GeneratePair(s - wm, n - s - bm, wm, bm);
                if (status != GeneratorOk) return status;
            }

    LineEnd();
    LineEnd();
    // Unsigned subtraction gives the elapsed milliseconds even if the tick counter wraps once
    // between the two reads.
    printf("Complete in %u sec.", (plat::GetTickCount() - start) / 1000u);
    LineEnd();
    return GeneratorOk;
}

int GeneratorMain() {
    LineEnd();
    if (kProductWordLine) {
        printf("Vorantex");
        LineEnd();
        LineEnd();
    }
    printf("Endgame database generator for %s", kRuleWords);
    LineEnd();
    LineEnd();
    printf("Enter the number of pieces in database: ");
    fflush(stdout);

    int n = 0;
    if (!ReadNumber(&n)) {
        printf("Not a number: enter the number of pieces (2 to 6) as digits");
        LineEnd();
        return GeneratorBadInput;
    }
    // More than six pieces is refused with status GeneratorOk. A count below 2 generates nothing
    // but still loads the tables.
    if (n > 6) {
        printf("Too many pieces");
        LineEnd();
        return GeneratorOk;
    }

    ClearBoard();
    BuildBinomialTables();
    if (LoadAllDatabases() != TableIoOk) return GeneratorOutOfMemory;
    for (int pieces = 2; pieces <= n; ++pieces) {
        const int status = GeneratePieceCount(pieces);
        if (status != GeneratorOk) return status;
    }
    return GeneratorOk;
}
