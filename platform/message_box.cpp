// Message boxes of one module (a program or a plug-in).
#include <dlfcn.h>
#include <stdio.h>

#include <atomic>
#include <mutex>

#include "platform.h"
#include "platform_internal.h"

namespace plat {

namespace {
std::atomic<MessageBoxHandler> moduleHandler{nullptr};
std::mutex stderrMutex;
}  // namespace

int StderrMessageBox(const char* text, const char* caption, unsigned flags) {
    std::lock_guard<std::mutex> lock(stderrMutex);
    fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    fflush(stderr);
    return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
}

void SetMessageBoxHandler(MessageBoxHandler handler) { moduleHandler.store(handler); }

int MessageBox(const char* text, const char* caption, unsigned flags) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (MessageBoxHandler handler = moduleHandler.load()) return handler(text, caption, flags);
    // A program that shows boxes for its plug-ins exports the bridge.
    using Bridge = int (*)(const char*, const char*, unsigned);
    static const Bridge bridge = reinterpret_cast<Bridge>(dlsym(RTLD_DEFAULT, "VorantexHostMessageBox"));
    if (bridge) return bridge(text, caption, flags);
    return StderrMessageBox(text, caption, flags);
}

}  // namespace plat
