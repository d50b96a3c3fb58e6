/*
 * Plays up to forty engine moves from a new game at fixed depth 12, printing each move and depth
 * until none comes.
 */
#include <stdio.h>
#include "engine.h"
#include "board.h"
#include "search.h"
int main() {
    pomix::Initialize(nullptr, 32);
    pomix::SetFixedDepth(12);
    pomix::NewGame();
    for (int i = 0; i < 40; ++i) {
        pomix::SetTime(1000);
        char* m = pomix::Think();
        printf("%s (%d) ", m ? m : "(null)", pomix::LastDepth());
        if (!m) break;
    }
    printf("\n");
}
