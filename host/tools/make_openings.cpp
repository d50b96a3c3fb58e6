// Writes the openings file fly.dat that ships in the host's working folder:
// one line per distinct position after the first two plies from the initial
// position, each line the two moves that lead to it ("c3d4 f6e5"), in the
// host's move order (White's moves as the host lists them, and for each of
// them Black's replies as the host lists them).
//
// Usage: make_openings <output file>
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "rules.h"

namespace {

std::vector<MoveRecord> LegalMoves() {
    int count = GenerateLegalMoves();
    std::vector<MoveRecord> moves(HostMoveList, HostMoveList + count);
    ResetMoveList();
    return moves;
}

void Make(const MoveRecord& move) {
    if (SideToMove == kWhiteToMove) {
        MakeWhiteMove(&move);
    } else {
        MakeBlackMove(&move);
    }
    SideToMove = SideToMove == kWhiteToMove ? kBlackToMove : kWhiteToMove;
}

void Unmake(const MoveRecord& move) {
    SideToMove = SideToMove == kWhiteToMove ? kBlackToMove : kWhiteToMove;
    if (SideToMove == kWhiteToMove) {
        UnmakeWhiteMove(&move);
    } else {
        UnmakeBlackMove(&move);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_openings <output file>\n");
        return 2;
    }
    SetInitialPosition();
    std::set<std::string> seen;
    std::string text;
    for (const MoveRecord& white : LegalMoves()) {
        Make(white);
        for (const MoveRecord& black : LegalMoves()) {
            Make(black);
            char position[kPositionStringSize];
            BoardToPositionString(position);
            if (seen.insert(position).second) {
                char first[kFullMoveTextSize];
                char second[kFullMoveTextSize];
                FullMoveTextOf(&white, first);
                FullMoveTextOf(&black, second);
                text += std::string(first) + ' ' + second + '\n';
            }
            Unmake(black);
        }
        Unmake(white);
    }

    FILE* out = fopen(argv[1], "wb");
    if (!out) {
        fprintf(stderr, "make_openings: cannot write %s\n", argv[1]);
        return 1;
    }
    bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
    if (fclose(out) != 0) written = false;
    if (!written) {
        fprintf(stderr, "make_openings: cannot write %s\n", argv[1]);
        remove(argv[1]);
        return 1;
    }
    return 0;
}
