// VorantexConsole: the endgame-database generator of one rule set.
#include "gen_console.h"

int main() { return GeneratorMain(); }
