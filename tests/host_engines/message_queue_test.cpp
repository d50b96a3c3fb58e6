// The queue between the workers and the window thread, without engines.
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "message_queue.h"

namespace {

// Atomic so the count stays exact if the hook runs on several poster threads at once.
std::atomic<int> wakes{0};
void CountWake() { ++wakes; }

// The tests use slotSerial as the poster's number. The text is cut to fit the message's text
// field.
HostMessage Move(uint32_t serial, const char* text) {
    HostMessage message = {};
    message.message = WM_ENGINE_MOVE;
    message.slotSerial = serial;
    message.hasText = true;
    CopyTextCut(message.text, sizeof message.text, text);
    return message;
}

// Four threads each post the texts "0" to "199" under serials 1 to 4, which makes 800 messages in
// all.
TEST(MessageQueue, MessagesFromManyThreadsArriveWholeAndInPostingOrderPerThread) {
    ClearHostMessages();
    wakes = 0;
    SetHostMessageWakeHook(CountWake);
    std::vector<std::thread> posters;
    for (uint32_t t = 1; t <= 4; ++t) {
        posters.emplace_back([t] {
            for (int i = 0; i < 200; ++i) PostHostMessage(Move(t, std::to_string(i).c_str()));
        });
    }
    // next[t] is the text expected next from poster t; index 0 is unused because serials start at
    // 1. For example, after "0" and "1" from poster 3, next[3] is 2.
    int next[5] = {0, 0, 0, 0, 0};
    int taken = 0;
    HostMessage message;
    // The 5000 ms wait ends the loop if messages go missing, instead of blocking; taken then stays
    // below 800.
    while (taken < 800 && WaitHostMessage(&message, 5000)) {
        ASSERT_GE(message.slotSerial, 1u);
        ASSERT_LE(message.slotSerial, 4u);
        EXPECT_EQ(std::string(message.text), std::to_string(next[message.slotSerial]++));
        ++taken;
    }
    for (std::thread& poster : posters) poster.join();
    EXPECT_EQ(taken, 800);
    EXPECT_EQ(wakes.load(), 800);  // one wake for each message appended
    // After 800 messages nothing may be left, so no message arrived twice.
    EXPECT_FALSE(TakeHostMessage(&message));
    // Resets the hook so later tests do not count into wakes.
    SetHostMessageWakeHook(nullptr);
}

TEST(MessageQueue, WaitEndsAfterItsTimeout) {
    ClearHostMessages();
    HostMessage message;
    // On an empty queue a 20 ms wait returns false, and nothing arrives with it.
    EXPECT_FALSE(WaitHostMessage(&message, 20));
    EXPECT_FALSE(TakeHostMessage(&message));
}

TEST(MessageQueue, ReportsReplaceAnUnreadReportButNotAMove) {
    ClearHostMessages();
    wakes = 0;
    SetHostMessageWakeHook(CountWake);
    HostMessage report = {};
    report.message = WM_SEARCH_INFO;
    // Five numeric reports and then a text report leave one pending message and one wake, so a
    // report replaces an unread report of either kind.
    for (int depth = 1; depth <= 5; ++depth) {
        report.report.depth = depth;
        PostHostMessage(report);
    }
    report.message = WM_SEARCH_INFO_TEXT;
    strcpy(report.report.depthText, "6");
    PostHostMessage(report);
    EXPECT_EQ(PendingHostMessages(), 1);
    EXPECT_EQ(wakes.load(), 1);
    PostHostMessage(Move(1, "c3d4"));
    // A report posted after the move does not replace the report ahead of it, so three are
    // pending.
    PostHostMessage(report);
    EXPECT_EQ(PendingHostMessages(), 3);
    HostMessage message;
    ASSERT_TRUE(TakeHostMessage(&message));
    EXPECT_EQ(message.message, unsigned(WM_SEARCH_INFO_TEXT));  // the newest report
    EXPECT_STREQ(message.report.depthText, "6");
    ASSERT_TRUE(TakeHostMessage(&message));
    EXPECT_EQ(message.message, unsigned(WM_ENGINE_MOVE));
    SetHostMessageWakeHook(nullptr);
    // Drops the trailing report so it cannot reach later tests.
    ClearHostMessages();
}

TEST(MessageQueue, CopyTextCutNeverOverrunsOrOverreads) {
    char out[8];
    // An 8-byte buffer holds at most 7 characters plus the terminator, so "abcdefghijk" becomes
    // "abcdefg".
    CopyTextCut(out, sizeof out, "abc");
    EXPECT_STREQ(out, "abc");
    CopyTextCut(out, sizeof out, "abcdefghijk");
    EXPECT_STREQ(out, "abcdefg");
    CopyTextCut(out, sizeof out, nullptr);
    EXPECT_STREQ(out, "");
    // A text without a terminator in reach is read only as far as needed.
    const char unterminated[7] = {'1', '2', '3', '4', '5', '6', '7'};
    // All 7 characters fit in the 7 usable bytes, so none beyond the array is needed.
    CopyTextCut(out, sizeof out, unterminated);
    EXPECT_STREQ(out, "1234567");
    // A size of 1 leaves room only for the terminator.
    CopyTextCut(out, 1, "x");
    EXPECT_STREQ(out, "");
}

}  // namespace
