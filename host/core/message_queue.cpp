/*
 * Keeps one mutex-guarded deque of host messages shared by all threads. PostHostMessage appends
 * under the lock, or overwrites a trailing unread report, then notifies waiters and calls the wake
 * hook outside the lock. TakeHostMessage and WaitHostMessage pop from the front; the latter sleeps
 * on the condition variable until a message arrives or the timeout passes.
 */
#include "message_queue.h"

#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<HostMessage> messages;
};

Queue& TheQueue() {
    // Built on first use and never destroyed, so a worker that posts while
    // the process ends never meets a destroyed queue.
    static Queue* queue = new Queue;
    return *queue;
}

std::atomic<HostMessageWakeHook> wakeHook{nullptr};

bool IsReport(unsigned message) { return message == WM_SEARCH_INFO || message == WM_SEARCH_INFO_TEXT; }

}  // namespace

void PostHostMessage(const HostMessage& message) {
    Queue& queue = TheQueue();
    bool appended = true;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // Only a report replaces a report, so a report posted behind a move is appended and a move
        // is never overwritten.
        if (IsReport(message.message) && !queue.messages.empty() && IsReport(queue.messages.back().message)) {
            // The window has not painted the previous report yet: it will
            // paint this newer one instead.
            queue.messages.back() = message;
            appended = false;
        } else {
            queue.messages.push_back(message);
        }
    }
    queue.arrived.notify_all();
    // A replaced report leaves the queue length unchanged, so the wake hook fires only when the
    // queue grew.
    if (appended) {
        if (HostMessageWakeHook hook = wakeHook.load()) hook();
    }
}

bool TakeHostMessage(HostMessage* out) { return WaitHostMessage(out, 0); }

bool WaitHostMessage(HostMessage* out, uint32_t timeoutMs) {
    Queue& queue = TheQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    // A zero timeout skips the wait, which is how TakeHostMessage polls; the predicate keeps a
    // spurious wakeup from ending the wait early.
    if (queue.messages.empty() && timeoutMs > 0) {
        queue.arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !queue.messages.empty(); });
    }
    if (queue.messages.empty()) return false;
    *out = queue.messages.front();
    queue.messages.pop_front();
    return true;
}

void ClearHostMessages() {
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.messages.clear();
}

int PendingHostMessages() {
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return static_cast<int>(queue.messages.size());
}

void SetHostMessageWakeHook(HostMessageWakeHook hook) { wakeHook.store(hook); }

void CopyTextCut(char* out, int size, const char* text) {
    if (size <= 0) return;
    if (!text) {
        out[0] = '\0';
        return;
    }
    // strnlen stops at size - 1, so with size 4 the text "hello" becomes "hel" and the terminator.
    size_t length = strnlen(text, static_cast<size_t>(size - 1));
    memcpy(out, text, length);
    out[length] = '\0';
}
