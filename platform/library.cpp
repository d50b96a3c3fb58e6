// Dynamic libraries and Windows-style paths.
#include <dlfcn.h>

#include "platform.h"

namespace plat {

std::string NativePath(const char* windowsPath) {
    std::string path = windowsPath ? windowsPath : "";
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

LibraryHandle LoadLibrary(const char* path) {
    if (!path || !*path) return nullptr;
    std::string native = NativePath(path);
    // dlopen searches the library path for a name without '/'; a Windows
    // LoadLibrary of a bare name looks in the working folder first, so make
    // such a name explicitly relative.
    if (native.find('/') == std::string::npos) native = "./" + native;
    return dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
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
