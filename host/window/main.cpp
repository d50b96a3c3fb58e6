// VorantexGUI: the game host's windowed program.
#include "main_window.h"

int main() { return WinMain(); }
