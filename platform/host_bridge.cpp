/*
 * Sends message boxes raised by a program or its plug-ins to one program-wide handler, falling
 * back to standard error when none is installed. The handler pointer is atomic, so installing a
 * handler and calling the exported bridge need no lock between them. MessageBoxRecorder installs
 * RecordBox for its lifetime. All records and the answer live in the one file-level Recording
 * under its mutex, so every recorder instance shares them, and destroying any recorder removes the
 * handler.
 */
#include "host_bridge.h"

#include <atomic>
#include <mutex>

#include "ei_call.h"
#include "platform_internal.h"

namespace plat {

namespace {
std::atomic<MessageBoxHandler> hostHandler{nullptr};

struct Recording {
    std::mutex mutex;
    std::vector<MessageBoxRecord> boxes;
    int answer = IDOK;
};
Recording recording;

// Copies both texts into a record under the lock and returns the set answer without waiting for
// anyone.
int RecordBox(const char* text, const char* caption, unsigned flags) {
    std::lock_guard<std::mutex> lock(recording.mutex);
    recording.boxes.push_back({text, caption, flags});
    return recording.answer;
}
}  // namespace

void SetHostMessageBoxHandler(MessageBoxHandler handler) { hostHandler.store(handler); }

MessageBoxRecorder::MessageBoxRecorder() {
    Clear();
    SetAnswer(IDOK);
    SetHostMessageBoxHandler(RecordBox);
}

MessageBoxRecorder::~MessageBoxRecorder() { SetHostMessageBoxHandler(nullptr); }

std::vector<MessageBoxRecord> MessageBoxRecorder::Boxes() const {
    std::lock_guard<std::mutex> lock(recording.mutex);
    return recording.boxes;
}

void MessageBoxRecorder::Clear() {
    std::lock_guard<std::mutex> lock(recording.mutex);
    recording.boxes.clear();
}

void MessageBoxRecorder::SetAnswer(int answer) {
    std::lock_guard<std::mutex> lock(recording.mutex);
    recording.answer = answer;
}

}  // namespace plat

// Null texts become empty strings before dispatch, so no handler ever sees null.
EI_EXPORT int VorantexHostMessageBox(const char* text, const char* caption, unsigned flags) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (plat::MessageBoxHandler handler = plat::hostHandler.load()) return handler(text, caption, flags);
    return plat::StderrMessageBox(text, caption, flags);
}
