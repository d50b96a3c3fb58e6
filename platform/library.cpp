// Dynamic libraries and Windows-style paths.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform.h"

namespace plat {

std::string NativePath(const char* windowsPath) {
    std::string path = windowsPath ? windowsPath : "";
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

namespace {

// A relative path is made absolute from the working folder. dlopen would
// search the library path for a name without '/' (a Windows LoadLibrary of a
// bare name looks in the working folder first), and it would take a relative
// name that an earlier load used from another working folder for that
// library (Windows tells modules apart by their full paths).
std::string LibraryFilePath(const char* path) {
    std::string native = NativePath(path);
    if (native[0] == '/') return native;
    char folder[4096];
    if (!getcwd(folder, sizeof folder)) return native.find('/') == std::string::npos ? "./" + native : native;
    return std::string(folder) + "/" + native;
}

bool CopyFileContents(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) return false;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put <= 0) return false;
            done += put;
        }
    }
}

// Copies the library into the folder and loads the copy; the copy's name is
// removed again whatever happens.
LibraryHandle LoadCopyIn(const std::string& folder, const std::string& source) {
    std::string base = source.substr(source.rfind('/') + 1);
    std::string copy = folder + "/." + base + ".XXXXXX";
    int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return nullptr;
    int to = mkostemp(&copy[0], O_CLOEXEC);
    if (to < 0) {
        close(from);
        return nullptr;
    }
    bool copied = CopyFileContents(from, to) && fchmod(to, 0700) == 0;
    close(from);
    if (close(to) != 0) copied = false;
    LibraryHandle library = copied ? dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    unlink(copy.c_str());
    return library;
}

}  // namespace

LibraryHandle LoadLibrary(const char* path) {
    if (!path || !*path) return nullptr;
    return dlopen(LibraryFilePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

LibraryHandle LoadLibraryCopy(const char* path) {
    if (!path || !*path) return nullptr;
    std::string source = LibraryFilePath(path);
    // Beside the original first (a folder from which libraries may be
    // loaded), then the temporary folder.
    size_t slash = source.rfind('/');
    std::string folder = slash == 0 ? std::string(1, '/') : source.substr(0, slash);
    if (LibraryHandle library = LoadCopyIn(folder, source)) return library;
    const char* temporary = getenv("TMPDIR");
    return LoadCopyIn(temporary && *temporary ? temporary : "/tmp", source);
}

void* GetProcAddress(LibraryHandle library, const char* name) {
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

void FreeLibrary(LibraryHandle library) {
    if (library) dlclose(library);
}

std::string LastLibraryError() {
    const char* error = dlerror();
    return error ? error : "";
}

}  // namespace plat
