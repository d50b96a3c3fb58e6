// Pieces of the platform layer shared between its own sources.
#pragma once

namespace plat {
// Writes a box to standard error and answers it affirmatively.
int StderrMessageBox(const char* text, const char* caption, unsigned flags);
}  // namespace plat
