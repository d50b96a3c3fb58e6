// The host side of message boxes: a program that loads plug-ins links this
// and exports VorantexHostMessageBox, so that boxes shown by its plug-ins
// reach the handler the program installs here (a real dialog in the game
// host, a recorder in tests).
#pragma once

#include "platform.h"

namespace plat {
// Installs the program-wide handler (null: standard error).
void SetHostMessageBoxHandler(MessageBoxHandler handler);
}  // namespace plat
