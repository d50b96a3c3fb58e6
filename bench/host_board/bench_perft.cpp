// Perft of the host's move generator from the initial position (or from a
// PositionString given as the second argument): depth, leaves, time and
// leaves per second for each depth up to the first argument (default 8).
#include <stdio.h>
#include <stdlib.h>

#include "board.h"
#include "host_perft.h"
#include "platform.h"
#include "rules.h"

int main(int argc, char** argv) {
    int maxDepth = argc > 1 ? atoi(argv[1]) : 8;
    const char* position = argc > 2 ? argv[2] : nullptr;
    if (position != nullptr) {
        const char* why = ValidatePositionString(position);
        if (why != nullptr) {
            fprintf(stderr, "%s\n", why);
            return 1;
        }
    }
    printf("%5s %14s %10s %16s\n", "depth", "leaves", "ms", "leaves/s");
    for (int depth = 1; depth <= maxDepth; ++depth) {
        if (position != nullptr) {
            PositionStringToBoard(position);
        } else {
            SetInitialPosition();
        }
        uint32_t start = plat::GetTickCount();
        uint64_t leaves = HostPerft(depth);
        uint32_t ms = plat::GetTickCount() - start;
        if (ms > 0) {
            printf("%5d %14llu %10u %16.0f\n", depth, static_cast<unsigned long long>(leaves), ms,
                   static_cast<double>(leaves) * 1000.0 / ms);
        } else {
            printf("%5d %14llu %10u %16s\n", depth, static_cast<unsigned long long>(leaves), ms, "-");
        }
        fflush(stdout);
    }
    return 0;
}
