// Generates every table of 2..N pieces (N = 5 unless given as the first
// argument) of this build's rule set into a fresh temporary folder and prints,
// per piece count, the time taken and the positions solved per second.
// A second argument sets the number of threads (all cores by default).
//
// The generator's own console output goes to <folder>/generator.log.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "egdb_index.h"
#include "gen_board.h"
#include "gen_console.h"
#include "gen_rules.h"
#include "gen_solver.h"
#include "gen_tables.h"
#include "platform.h"

int main(int argc, char** argv) {
    const int maxPieces = argc > 1 ? atoi(argv[1]) : 5;
    if (argc > 2) GeneratorThreads = atoi(argv[2]);
    if (maxPieces < 2 || maxPieces > 6 || GeneratorThreads < 1) {
        fprintf(stderr, "usage: %s [pieces 2..6] [threads]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/bench_generator_XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    fs::current_path(folder);
    FILE* report = fdopen(dup(fileno(stdout)), "w");
    if (!freopen("generator.log", "w", stdout)) return 1;

    fprintf(report, "rule set \"%s\" (extension %s), %d thread(s), tables in %s\n", kRuleWords, kTableExtension,
            GeneratorThreads, folder.c_str());
    fflush(report);
    ClearBoard();
    BuildBinomialTables();
    double total = 0;
    for (int n = 2; n <= maxPieces; ++n) {
        // Legal positions of n pieces, both sides to move: the men of the
        // two sides never share a square (white men on 4..31, black men on
        // 0..27, k of the white men on the 24 squares both may use).
        uint64_t positions = 0;
        for (int i = 1; i < n; ++i)
            for (int wm = 0; wm <= i; ++wm)
                for (int bm = 0; bm <= n - i; ++bm) {
                    const int wk = i - wm, bk = n - i - bm, M = wm + bm;
                    uint64_t men = 0;
                    for (int k = 0; k <= wm; ++k)
                        men += uint64_t(Binomial(24, k)) * Binomial(4, wm - k) * Binomial(28 - k, bm);
                    positions += men * Binomial(32 - M, wk) * Binomial(32 - M - wk, bk);
                }
        const uint32_t start = plat::GetTickCount();
        const int status = GeneratePieceCount(n);
        const double seconds = (plat::GetTickCount() - start) / 1000.0;
        total += seconds;
        if (status != GeneratorOk) {
            fprintf(report, "%d pieces: generation failed with status %d (see %s/generator.log)\n", n, status,
                    folder.c_str());
            return 1;
        }
        fprintf(report, "%d pieces: %10llu positions in %9.2f s, %12.0f positions/s\n", n,
                static_cast<unsigned long long>(positions), seconds, positions / (seconds > 0 ? seconds : 1e-9));
        fflush(report);
    }
    fprintf(report, "total %.2f s\n", total);
    fflush(stdout);
    ResetDatabaseTables();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
