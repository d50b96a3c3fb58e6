// The millisecond tick counter, the process clock, sleeping and the date.
#include <time.h>

#include <chrono>
#include <thread>

#include "platform.h"

namespace plat {

namespace {
// Captured during static initialisation, so ProcessClockMs counts from about program start.
const auto processStart = std::chrono::steady_clock::now();
}

// Truncates the steady clock's milliseconds to 32 bits, so the value wraps about every 49.7 days.
// A difference taken in uint32_t stays right across the wrap: 5 - 0xFFFFFFFB gives 10.
uint32_t GetTickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

long ProcessClockMs() {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

CalendarDate UtcDate() {
    time_t now = time(nullptr);
    struct tm parts {};
    gmtime_r(&now, &parts);
    // tm counts months from 0 and years from 1900; both are shifted here.
    return CalendarDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

}  // namespace plat
