// The operating-system services the suite uses, behind one small layer:
// dynamic libraries by Windows-style relative paths, time, threads, file
// search by pattern, message boxes and sound.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "ei_call.h"

namespace plat {

// ---- Paths and dynamic libraries -------------------------------------------

// Turns a Windows-style relative path ("..\Engines\Tabelink.dll") into the
// native form ("../Engines/Tabelink.dll"): every backslash becomes '/'.
std::string NativePath(const char* windowsPath);

typedef void* LibraryHandle;

// Loads a shared library by path (Windows-style separators accepted), binding
// all its symbols now and keeping them local to it. Null on failure.
LibraryHandle LoadLibrary(const char* path);
// The address of an exported function, or null when the library lacks it.
void* GetProcAddress(LibraryHandle library, const char* name);
// Binds an exported function into a typed pointer; null when missing.
template <typename Fn>
Fn GetProc(LibraryHandle library, const char* name) {
    return reinterpret_cast<Fn>(GetProcAddress(library, name));
}
void FreeLibrary(LibraryHandle library);
// Loads a private instance of a library: a temporary copy of the file is
// loaded (and removed from the disk at once), so the instance shares no data
// with any other load of the same file, as two loads of one file by
// LoadLibrary do. Null on failure.
LibraryHandle LoadLibraryCopy(const char* path);
// The loader's last error text, for diagnostics.
std::string LastLibraryError();

// ---- Time -------------------------------------------------------------------

// Milliseconds since an arbitrary start, from a steady clock; wraps at 2^32
// like the Windows tick counter, so differences are taken in 32 bits.
uint32_t GetTickCount();
// The process clock in milliseconds, measured as wall time since the process
// started (as the Windows run-time library's clock() behaves).
long ProcessClockMs();
void Sleep(uint32_t ms);

// Today's date in Coordinated Universal Time from the system clock.
struct CalendarDate {
    int year;
    int month;  // 1-12
    int day;    // 1-31
};
CalendarDate UtcDate();

// ---- Threads ----------------------------------------------------------------

typedef void (*ThreadProc)(void* arg);
struct ThreadObject;
typedef ThreadObject* ThreadHandle;
enum : uint32_t { kInfinite = 0xFFFFFFFFu };

// Starts a thread running proc(arg). Its id (never 0) goes to *threadId when
// threadId is not null; the id is written before the thread starts running.
// Null when the thread cannot be created.
ThreadHandle CreateThread(ThreadProc proc, void* arg, uint32_t* threadId);
// Waits until the thread has ended or the timeout has passed. True when it
// has ended. The handle stays valid until CloseThread.
bool WaitForThread(ThreadHandle thread, uint32_t timeoutMs = kInfinite);
// Releases the handle; a thread still running is detached and runs on.
void CloseThread(ThreadHandle thread);
// A number that identifies the calling thread, never 0.
uint32_t CurrentThreadId();

// ---- File search ------------------------------------------------------------

// The names (without folder) of the regular files that match a pattern such
// as "..\Engines\*.dll", in sorted order. '*' and '?' are wildcards in the
// last component only; the match is exact in case.
std::vector<std::string> FindFiles(const char* windowsPattern);
// True when the name matches a wildcard pattern of '*' and '?'.
bool WildcardMatch(const char* pattern, const char* name);

// ---- Message boxes ----------------------------------------------------------

enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a message box and returns the button chosen. Where it goes:
// - to the handler installed with SetMessageBoxHandler in this module;
// - otherwise, inside a program that exports VorantexHostMessageBox (the game
//   host does, and so do the test programs), to that function, so a plug-in
//   running inside the host shows its boxes through the host;
// - otherwise to standard error, answering IDOK (or IDYES).
int MessageBox(const char* text, const char* caption, unsigned flags);

typedef int (*MessageBoxHandler)(const char* text, const char* caption, unsigned flags);
// Installs the handler for this module's boxes (null restores the default).
void SetMessageBoxHandler(MessageBoxHandler handler);

// A message box as a record, for tests.
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    unsigned flags;
};

// Records every box shown through the process's host bridge and answers it
// without blocking; used by the test programs. Thread-safe.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();   // starts recording (and clears earlier records)
    ~MessageBoxRecorder();  // stops recording
    std::vector<MessageBoxRecord> Boxes() const;
    void Clear();
    // The answer given to boxes with buttons (IDOK by default).
    void SetAnswer(int answer);
};

// ---- Sound ------------------------------------------------------------------

// Plays a wave file without waiting for it. A missing file, an unreadable
// one or no audio device means silence, never an error.
void PlaySoundAsync(const char* path);

}  // namespace plat

// The host bridge: a program that shows message boxes for the plug-ins it
// loads exports this function by plain name.
extern "C" int VorantexHostMessageBox(const char* text, const char* caption, unsigned flags);
