/*
 * Replaces a file's contents by writing a sibling ".new" file and renaming it onto the name only
 * after the write and the close both succeed.
 */
#include "file_write.h"

#include <stdio.h>

#include <string>

bool ReplaceFileContents(const char* name, const char* bytes, size_t size) {
    const std::string temporary = std::string(name) + ".new";
    FILE* out = fopen(temporary.c_str(), "wb");
    if (!out) return false;
    bool written = fwrite(bytes, 1, size, out) == size;
    // A failed close can mean buffered bytes never reached the disk, so it counts as a failed
    // write.
    if (fclose(out) != 0) written = false;
    if (written) written = rename(temporary.c_str(), name) == 0;
    if (!written) remove(temporary.c_str());
    return written;
}
