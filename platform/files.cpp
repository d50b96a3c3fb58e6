// File search by wildcard pattern.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform.h"

namespace plat {

// Walks the name one character at a time and remembers the last '*'; on a mismatch it backtracks
// so that star swallows one more character. For pattern "*.dll" and name "a.dll", '.' fails
// against 'a', so matching restarts with ".dll" against ".dll" and succeeds.
bool WildcardMatch(const char* pattern, const char* name) {
    // Iterative match with backtracking to the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern && *pattern != '*' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// Splits at the last '/' into folder and mask. A pattern without '/' searches the working folder,
// and "/x" searches the root. A folder that cannot be opened gives an empty list.
std::vector<std::string> FindFiles(const char* windowsPattern) {
    std::vector<std::string> found;
    std::string pattern = NativePath(windowsPattern);
    std::string folder = ".";
    std::string mask = pattern;
    size_t slash = pattern.rfind('/');
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : pattern.substr(0, slash);
        mask = pattern.substr(slash + 1);
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!WildcardMatch(mask.c_str(), name)) continue;
        struct stat info;
        std::string full = folder + "/" + name;
        // Only regular files are kept, so "." and ".." and subfolders drop out even under "*".
        if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) found.push_back(name);
    }
    closedir(dir);
    // readdir returns entries in no set order, so sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace plat
