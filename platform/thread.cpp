// Worker threads with ids and waitable handles.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform.h"

namespace plat {

namespace {

// Starts at 1 and is shared by threads made with CreateThread and by threads that first ask
// CurrentThreadId.
std::atomic<uint32_t> nextThreadId{1};
thread_local uint32_t currentThreadId = 0;

uint32_t NewThreadId() {
    uint32_t id = nextThreadId.fetch_add(1);
    if (id == 0) id = nextThreadId.fetch_add(1);  // after a wrap: 0 means "no thread"
    return id;
}

// Shared by the handle and the running thread, so the thread can still set done after CloseThread
// has detached it and deleted the handle.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

}  // namespace

struct ThreadObject {
    std::thread thread;
    std::shared_ptr<ThreadState> state;
};

// The id is chosen and stored before the thread starts, so caller and thread both see it at once.
// If creating the thread throws, *threadId is reset to 0 and the handle freed.
ThreadHandle CreateThread(ThreadProc proc, void* arg, uint32_t* threadId) {
    if (!proc) return nullptr;
    auto* handle = new ThreadObject;
    handle->state = std::make_shared<ThreadState>();
    uint32_t id = NewThreadId();
    if (threadId) *threadId = id;
    try {
        handle->thread = std::thread([proc, arg, id, state = handle->state] {
            currentThreadId = id;
            proc(arg);
            // done is set under the mutex after proc returns, so a waiter that checks done under
            // the same lock cannot miss the notification.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
            state->ended.notify_all();
        });
    } catch (...) {
        if (threadId) *threadId = 0;
        delete handle;
        return nullptr;
    }
    return handle;
}

// A null handle counts as ended. kInfinite waits without a limit; any other timeout returns
// whether done was set in time.
bool WaitForThread(ThreadHandle thread, uint32_t timeoutMs) {
    if (!thread) return true;
    std::unique_lock<std::mutex> lock(thread->state->mutex);
    if (timeoutMs == kInfinite) {
        thread->state->ended.wait(lock, [&] { return thread->state->done; });
        return true;
    }
    return thread->state->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [&] { return thread->state->done; });
}

void CloseThread(ThreadHandle thread) {
    if (!thread) return;
    if (thread->thread.joinable()) {
        bool done;
        {
            std::lock_guard<std::mutex> lock(thread->state->mutex);
            done = thread->state->done;
        }
        // A finished body means the join waits only for the thread's exit. A running thread is
        // detached, and its state stays alive through its own shared_ptr.
        if (done)
            thread->thread.join();  // the body has returned; only the exit remains
        else
            thread->thread.detach();
    }
    delete thread;
}

// A thread that CreateThread did not start gets a fresh id on its first call and keeps it
// afterwards.
uint32_t CurrentThreadId() {
    if (currentThreadId == 0) currentThreadId = NewThreadId();
    return currentThreadId;
}

}  // namespace plat
