// The host-like worker thread of plugin_binding.h: a call that has returned
// is joined; a call that has not returned when Join gives up (a lost stop)
// is handed off, so the worker can be started again or go away while the
// call runs on, and the call's thread then touches nothing of the worker.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "plugin_binding.h"

namespace {

using enginetest::HostWorker;

// A call that blocks until the test opens the gate, as a search whose stop
// was lost runs on until something else ends it.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// Waits until nothing but the test holds what a call's body captured: the
// call has returned and its thread has let go of the body.
void WaitUntilLetGo(const std::weak_ptr<Gate>& held) {
    while (!held.expired()) std::this_thread::yield();
}

TEST(HostWorker, ACallThatReturnsIsJoinedAndTheWorkerTakesTheNext) {
    HostWorker worker;
    int result = 0;
    worker.Start([&result] { result = 1; });
    ASSERT_TRUE(worker.Join());
    EXPECT_TRUE(worker.Done());
    EXPECT_EQ(result, 1);
    worker.Start([&result] { result = 2; });
    ASSERT_TRUE(worker.Join());
    EXPECT_TRUE(worker.Done());
    EXPECT_EQ(result, 2);
}

// Join gives up on a call that cannot return yet; the worker is freed (or
// started on another call) while that call still runs; then the call
// returns. Under AddressSanitizer a thread that still wrote to the worker
// or ran its body from the worker's memory is a use after free.
TEST(HostWorker, ACallThatOutlivesJoinIsHandedOff) {
    enum class Then { FreeTheWorker, StartAnotherCallThenFree };
    for (const Then then : {Then::FreeTheWorker, Then::StartAnotherCallThenFree}) {
        SCOPED_TRACE(then == Then::FreeTheWorker ? "the worker freed" : "another call started, then freed");
        auto gate = std::make_shared<Gate>();
        const std::weak_ptr<Gate> held = gate;
        const auto returned = std::make_shared<std::atomic<int>>(0);
        auto worker = std::make_unique<HostWorker>();
        // The call uses what it captured after the wait too, as a call
        // stores its result.
        worker->Start([gate, returned] {
            gate->Wait();
            ++*returned;
        });
        EXPECT_FALSE(worker->Join(10)) << "the call cannot have returned";
        EXPECT_FALSE(worker->Done());
        if (then == Then::StartAnotherCallThenFree) {
            bool ran = false;
            worker->Start([&ran] { ran = true; });
            ASSERT_TRUE(worker->Join());
            EXPECT_TRUE(worker->Done()) << "the second call's end, not the first's";
            EXPECT_TRUE(ran);
        }
        worker.reset();
        gate->Open();
        gate.reset();
        WaitUntilLetGo(held);
        EXPECT_EQ(*returned, 1);
    }
}

}  // namespace
