// The messages that engine worker threads and search-report callbacks send
// to the window thread: an engine's move (WM_USER+1), a numeric search report
// (WM_USER+2) and a text search report (WM_USER+3).
//
// Every message is a self-contained record: the texts are copied when the
// message is posted, so the window thread never reads engine memory or the
// buffers of a library that may have been freed meanwhile, and each message
// names the engine slot it came from. Any thread may post; the window thread
// takes the messages off in order. A search report that is posted while the
// newest message of the queue is still an unread report replaces that report,
// so a flood of reports never grows the queue or crowds out a move.
#pragma once

#include <stdint.h>

enum : unsigned {
    WM_USER = 0x0400,
    // An engine's move arrived; text holds a copy of the returned text.
    WM_ENGINE_MOVE = WM_USER + 1,
    // A numeric search report.
    WM_SEARCH_INFO = WM_USER + 2,
    // A search report in text form.
    WM_SEARCH_INFO_TEXT = WM_USER + 3,
};

// The texts of the search-report buffers are 256 characters with their NUL.
enum { kReportTextSize = 256 };

// One search report: what the window paints as the search information.
struct SearchReport {
    char bestLine[kReportTextSize];
    char currentMove[kReportTextSize];
    char scoreText[kReportTextSize];
    char depthText[kReportTextSize];
    char speedText[kReportTextSize];
    int32_t score;
    int32_t depth;
    int32_t speed;
    // 1 when the report came in text form (scoreText, depthText and
    // speedText hold it), 0 for a numeric one (score, depth, speed).
    uint8_t textForm;
};

// A move text is copied into a buffer of the same size as the report texts;
// a longer text is cut.
enum { kMoveMessageTextSize = 256 };

struct HostMessage {
    // WM_ENGINE_MOVE, WM_SEARCH_INFO or WM_SEARCH_INFO_TEXT.
    unsigned message;
    // The serial number of the engine slot the message came from (0 when it
    // came from no worker of the host's).
    uint32_t slotSerial;
    // WM_ENGINE_MOVE: whether the engine returned a text at all, and a copy
    // of it (empty when it returned null).
    bool hasText;
    char text[kMoveMessageTextSize];
    // WM_SEARCH_INFO and WM_SEARCH_INFO_TEXT: the report.
    SearchReport report;
};

// Appends a message (any thread) and wakes the window thread.
void PostHostMessage(const HostMessage& message);
// Takes the oldest message off the queue; false when the queue is empty.
bool TakeHostMessage(HostMessage* out);
// As TakeHostMessage, but waits up to timeoutMs for a message to arrive.
bool WaitHostMessage(HostMessage* out, uint32_t timeoutMs);
// Discards every message waiting in the queue.
void ClearHostMessages();
// The number of messages waiting.
int PendingHostMessages();

// Called after a message has been appended to the queue, on the posting
// thread and without any lock held; the window uses it to wake its loop.
typedef void (*HostMessageWakeHook)();
void SetHostMessageWakeHook(HostMessageWakeHook hook);

// Copies a text into a fixed buffer of size bytes (size > 0), cutting it at
// size - 1 characters; a null text gives an empty one. Never reads beyond
// the first size - 1 characters of the text.
void CopyTextCut(char* out, int size, const char* text);
