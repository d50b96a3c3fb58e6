// Writing a whole file so that a failed write never destroys what the file
// held before.
#pragma once

#include <stddef.h>

// Replaces the file's contents with the bytes given: they are written to
// "<name>.new" beside it, which then takes the file's place. False when any
// step fails; the file is then as it was and no ".new" file is left behind.
bool ReplaceFileContents(const char* name, const char* bytes, size_t size);
