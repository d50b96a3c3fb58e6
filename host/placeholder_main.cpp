// Stands in for the game host until its window is built.
#include <stdio.h>

int main() {
    puts("VorantexGUI: the game window is not built yet; see README.md for what works so far.");
    return 0;
}
