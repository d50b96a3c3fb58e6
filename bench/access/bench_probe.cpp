// Probes per second of Tabelink's board probe on random positions of four
// pieces, through the object's table of operations as an engine calls it.
//
// bench_probe            tables of 2 to 4 pieces with random values, written
//                        into a temporary run tree
// bench_probe <rule>     the tables of that rule set in the build's run tree
//                        (for example "pool" after the generator has run)
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform.h"
#include "tabelink.h"

namespace fs = std::filesystem;

namespace {

// Binomial coefficient C(n,k) in multiplicative form: after step i, r is C(n-k+i, i), so every
// division is exact; for example Choose(5,2) goes r=4, then 4*5/2=10. A k below 0 or above n gives
// 0.
uint64_t Choose(int n, int k) {
    if (k < 0 || k > n) return 0;
    uint64_t r = 1;
    for (int i = 1; i <= k; ++i) r = r * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
    return r;
}

// Writes every split of 2..4 pieces of the "russian" rule set with random
// values 0..2 into folder.
void WriteRandomTables(const fs::path& folder, std::mt19937& rng) {
    fs::create_directories(folder);
    for (int n = 2; n <= 4; ++n) {
        for (int a = 1; a < n; ++a) {
            for (int wm = 0; wm <= a; ++wm) {
                for (int bm = 0; bm <= n - a; ++bm) {
                    const int wk = a - wm, bk = n - a - bm, m = wm + bm;
                    // Positions of one split: the men of each side on 28 squares, then the kings
                    // on what the men leave free. For n=2 with one man each (wm=1, bm=1, no kings)
                    // this is 28*28*1*1=784 positions, written as 196 bytes to "20011.ed".
                    const uint64_t p = Choose(28, wm) * Choose(28, bm) * Choose(32 - m, wk) * Choose(32 - m - wk, bk);
                    // Each byte holds four values of two bits, so the size rounds up to whole
                    // bytes.
                    std::vector<char> bytes((p + 3) / 4);
                    for (char& b : bytes) {
                        int v = 0;
                        // Value i of the byte sits in bits 2i and 2i+1; rng()%3 keeps every value
                        // in 0..2.
                        for (int i = 0; i < 4; ++i) v |= static_cast<int>(rng() % 3) << (2 * i);
                        b = static_cast<char>(v);
                    }
                    char name[64];
                    snprintf(name, sizeof name, "%d%d%d%d%d.ed", n, wk, bk, wm, bm);
                    std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                }
            }
        }
    }
}

// A random valid probe board of four pieces, both sides present.
void RandomBoard(std::mt19937& rng, uint8_t* board) {
    // Tries again from an empty board until all four pieces land, so the result always has exactly
    // four pieces.
    for (;;) {
        for (int s = 0; s < 32; ++s) board[s] = EmptyProbeSquare;
        // own is 1..3, so the side to move and the other side each get at least one piece.
        const int own = 1 + static_cast<int>(rng() % 3);
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            const bool mine = i < own;
            const bool man = rng() % 2;
            int s = static_cast<int>(rng() % 32);
            // A try fails on an occupied square, on a man of the side to move on squares 0..3, or
            // on a man of the other side on squares 28..31.
            if (board[s] != EmptyProbeSquare) ok = false;
            else if (man && mine && s < 4) ok = false;
            else if (man && !mine && s >= 28) ok = false;
            else board[s] = mine ? (man ? SideToMoveMan : SideToMoveKing) : (man ? OtherSideMan : OtherSideKing);
        }
        if (ok) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Fixed seed: every run writes the same tables and probes the same boards, so checksums can be
    // compared between runs.
    std::mt19937 rng(12345);
    const std::string rule = argc > 1 ? argv[1] : "russian";
    fs::path tempRoot;
    const fs::path previous = fs::current_path();
    if (argc > 1) {
        fs::current_path(fs::path(VORANTEX_ENGINES_DIR).parent_path() / "Program");
    } else {
        // mkdtemp fills in the XXXXXX in place, writing through pattern.data().
        std::string pattern = (fs::temp_directory_path() / "vorantex-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        tempRoot = pattern;
        fs::create_directories(tempRoot / "Program");
        // The tables go to ED/Vorantex next to Program, which then becomes the working folder,
        // matching the layout of the build's run tree.
        WriteRandomTables(tempRoot / "ED" / "Vorantex", rng);
        fs::current_path(tempRoot / "Program");
    }

    plat::LibraryHandle lib = plat::LoadLibrary(VORANTEX_ENGINES_DIR "/Tabelink.dll");
    // Each step runs only if the one before succeeded, so one check of db covers a missing
    // library, a missing entry point and a null object.
    GetEGDB_imp_t entry = lib ? plat::GetProc<GetEGDB_imp_t>(lib, "GetEGDB_imp") : nullptr;
    Tabelink* db = entry ? entry(nullptr) : nullptr;
    if (!db) {
        fprintf(stderr, "cannot load Tabelink.dll: %s\n", plat::LastLibraryError().c_str());
        return 1;
    }
    const int32_t pieces = db->ops->Load(db, rule.c_str());
    printf("rule set %s: tables up to %d pieces\n", rule.c_str(), pieces);

    const int kBoards = 1 << 16;
    std::vector<uint8_t> boards(static_cast<size_t>(kBoards) * 32);
    // 65536 boards of 32 squares (2 MiB) are built before the clock starts, so board generation is
    // not timed.
    for (int i = 0; i < kBoards; ++i) RandomBoard(rng, &boards[static_cast<size_t>(i) * 32]);

    const int kRounds = 64;
    int64_t answered = 0;
    int64_t checksum = 0;
    const uint32_t start = plat::GetTickCount();
    for (int r = 0; r < kRounds; ++r) {
        for (int i = 0; i < kBoards; ++i) {
            const int32_t v = db->ops->GetResult(db, &boards[static_cast<size_t>(i) * 32], 0);
            // Unknown results are counted apart from answered ones, but every result goes into the
            // checksum.
            if (v != ResultUnknown) ++answered;
            checksum += v;
        }
    }
    // Unsigned subtraction still gives the right span if the tick counter wraps during the run.
    const uint32_t ms = plat::GetTickCount() - start;
    // 65536 boards times 64 rounds is 4194304 probes.
    const double probes = static_cast<double>(kBoards) * kRounds;
    printf("%.0f probes in %u ms: %.0f probes per second (%lld answered, checksum %lld)\n", probes, ms,
           ms ? probes * 1000.0 / ms : 0.0, static_cast<long long>(answered), static_cast<long long>(checksum));

    // The working folder goes back first, so the temporary tree is not the current folder when it
    // is removed.
    fs::current_path(previous);
    if (!tempRoot.empty()) fs::remove_all(tempRoot);
    return 0;
}
