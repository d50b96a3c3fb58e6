// The platform layer against its contract. Runs in a folder "Work" with the
// sample plug-in in "../Plugins/Sample.dll".
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>

#include "platform.h"

namespace {

// NativePath only swaps each backslash for a slash: a trailing separator and spaces survive, a
// name without separators comes back unchanged, and a null pointer gives the empty string.
TEST(PlatformPaths, BackslashesBecomeSlashes) {
    EXPECT_EQ(plat::NativePath("..\\Engines\\Tabelink.dll"), "../Engines/Tabelink.dll");
    EXPECT_EQ(plat::NativePath("..\\ED\\Vorantex Pool\\"), "../ED/Vorantex Pool/");
    EXPECT_EQ(plat::NativePath("plain.txt"), "plain.txt");
    EXPECT_EQ(plat::NativePath(nullptr), "");
}

// The function-pointer typedef carries EI_CALL so that it matches how sample_plugin.cpp declares
// SampleAdd; GetProc casts the looked-up address to that type.
TEST(PlatformLibrary, LoadsByWindowsPathAndBindsByName) {
    plat::LibraryHandle lib = plat::LoadLibrary("..\\Plugins\\Sample.dll");
    ASSERT_NE(lib, nullptr) << plat::LastLibraryError();
    typedef int(EI_CALL * Add)(int, int);
    Add add = plat::GetProc<Add>(lib, "SampleAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // Only the plain C exports are visible.
    EXPECT_EQ(plat::GetProcAddress(lib, "HiddenHelper"), nullptr);
    // HiddenHelper has no EI_EXPORT in the plug-in, so neither its plain name nor its mangled C++
    // name may be found.
    EXPECT_EQ(plat::GetProcAddress(lib, "_Z12HiddenHelperv"), nullptr);
    EXPECT_EQ(plat::GetProcAddress(lib, "NoSuchFunction"), nullptr);
    plat::FreeLibrary(lib);
}

// Null or empty paths fail like a missing file, and lookups on a null handle give null rather than
// crashing.
TEST(PlatformLibrary, MissingLibraryGivesNull) {
    EXPECT_EQ(plat::LoadLibrary("..\\Plugins\\Missing.dll"), nullptr);
    EXPECT_EQ(plat::LoadLibrary(""), nullptr);
    EXPECT_EQ(plat::LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(plat::GetProcAddress(nullptr, "SampleAdd"), nullptr);
    plat::FreeLibrary(nullptr);  // harmless
}

TEST(PlatformLibrary, BareNameLoadsFromWorkingFolderOnly) {
    // A bare file name means the working folder, never the system's search path.
    EXPECT_EQ(plat::LoadLibrary("Sample.dll"), nullptr);
    // libc.so.6 exists on the system search path, so finding it would show the loader fell back to
    // that path.
    EXPECT_EQ(plat::LoadLibrary("libc.so.6"), nullptr);
}

// SampleCount keeps a function-local static counter, so each call on one instance returns the next
// number and a separate instance starts again at 1.
TEST(PlatformLibrary, CopyGivesAnIndependentInstance) {
    typedef int(EI_CALL * Count)();
    plat::LibraryHandle first = plat::LoadLibrary("..\\Plugins\\Sample.dll");
    plat::LibraryHandle again = plat::LoadLibrary("..\\Plugins\\Sample.dll");
    plat::LibraryHandle copy = plat::LoadLibraryCopy("..\\Plugins\\Sample.dll");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(copy, nullptr) << plat::LastLibraryError();
    // Two plain loads of one file are one instance; the copy is another.
    EXPECT_EQ(first, again);
    EXPECT_NE(first, copy);
    Count firstCount = plat::GetProc<Count>(first, "SampleCount");
    Count copyCount = plat::GetProc<Count>(copy, "SampleCount");
    ASSERT_NE(firstCount, nullptr);
    ASSERT_NE(copyCount, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(firstCount), reinterpret_cast<void*>(copyCount));
    // Two calls on the first instance give 1 and 2 while the copy still gives 1, which shows the
    // copy has its own static storage.
    EXPECT_EQ(firstCount(), 1);
    EXPECT_EQ(firstCount(), 2);
    EXPECT_EQ(copyCount(), 1);
    // The copy leaves no file behind.
    EXPECT_EQ(plat::FindFiles("..\\Plugins\\.*").size(), 0u);
    plat::FreeLibrary(copy);
    plat::FreeLibrary(again);
    plat::FreeLibrary(first);
    EXPECT_EQ(plat::LoadLibraryCopy("..\\Plugins\\Missing.dll"), nullptr);
    EXPECT_EQ(plat::LoadLibraryCopy(nullptr), nullptr);
}

TEST(PlatformLibrary, SameRelativePathFromAnotherWorkingFolderIsAnotherLibrary) {
    // Two working folders, each with its own copy of the library under one
    // relative name: like Windows, the loader tells them apart.
    char pattern[] = "/tmp/vorantex-platform-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the path of the folder it
    // created.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The plug-in is read through a path relative to the test's own working folder, before any
    // chdir moves away from it.
    std::ifstream source("../Plugins/Sample.dll", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    typedef int(EI_CALL * Count)();
    plat::LibraryHandle loaded[2];
    for (int i = 0; i < 2; ++i) {
        std::string folder = root + "/" + std::to_string(i);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before it is loaded.
        std::ofstream(folder + "/Lib.dll", std::ios::binary) << bytes;
        // The chdir has to come before the load, because the bare name "Lib.dll" resolves against
        // the current working folder.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        loaded[i] = plat::LoadLibrary("Lib.dll");
        ASSERT_NE(loaded[i], nullptr) << plat::LastLibraryError();
    }
    // The working folder is restored before the checks, so the later tests again run in "Work" and
    // find "../Plugins".
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_NE(loaded[0], loaded[1]);
    // Both libraries give 1, which shows two separate instances with separate counters.
    EXPECT_EQ(plat::GetProc<Count>(loaded[0], "SampleCount")(), 1);
    EXPECT_EQ(plat::GetProc<Count>(loaded[1], "SampleCount")(), 1);
    for (plat::LibraryHandle library : loaded) plat::FreeLibrary(library);
    // Files go first, then the numbered folders, then the root, because rmdir removes only empty
    // folders.
    for (int i = 0; i < 2; ++i) unlink((root + "/" + std::to_string(i) + "/Lib.dll").c_str());
    for (int i = 0; i < 2; ++i) rmdir((root + "/" + std::to_string(i)).c_str());
    rmdir(root.c_str());
}

// Tick values are unsigned 32-bit, so the difference is right across a wrap: 0x0000000E minus
// 0xFFFFFFF0 is 30.
TEST(PlatformTime, TickCounterAndProcessClockAdvance) {
    uint32_t t0 = plat::GetTickCount();
    long c0 = plat::ProcessClockMs();
    plat::Sleep(30);
    uint32_t elapsed = plat::GetTickCount() - t0;
    EXPECT_GE(elapsed, 30u);
    // This clock must also count time spent asleep.
    EXPECT_GE(plat::ProcessClockMs() - c0, 30);
    EXPECT_GE(c0, 0);
}

// Worker threads write these values and the test thread reads them, so they are atomics.
std::atomic<int> counter{0};
std::atomic<uint32_t> seenId{0};

// Records the id of the thread it runs on and adds the int that arg points to.
void CountProc(void* arg) {
    seenId = plat::CurrentThreadId();
    counter += *static_cast<int*>(arg);
}

// Sleeps well past the 10 ms timed wait below.
void SlowProc(void*) { plat::Sleep(200); }

TEST(PlatformThreads, RunsWaitsAndReportsItsId) {
    counter = 0;
    int add = 7;
    uint32_t id = 0;
    // CreateThread fills id through its third argument.
    plat::ThreadHandle t = plat::CreateThread(CountProc, &add, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(plat::WaitForThread(t));
    EXPECT_EQ(counter.load(), 7);
    // The id the thread saw for itself equals the one handed back, and the test thread's own id
    // differs from it.
    EXPECT_EQ(seenId.load(), id);
    EXPECT_NE(plat::CurrentThreadId(), id);
    EXPECT_NE(plat::CurrentThreadId(), 0u);
    // Waiting again on an ended thread returns at once.
    EXPECT_TRUE(plat::WaitForThread(t, 0));
    plat::CloseThread(t);
}

TEST(PlatformThreads, TimedWaitExpiresWhileTheThreadRuns) {
    plat::ThreadHandle t = plat::CreateThread(SlowProc, nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    // A 10 ms wait ends with false while SlowProc is still in its 200 ms sleep.
    EXPECT_FALSE(plat::WaitForThread(t, 10));
    EXPECT_TRUE(plat::WaitForThread(t, plat::kInfinite));
    plat::CloseThread(t);
}

TEST(PlatformThreads, ClosingARunningThreadLetsItFinish) {
    counter = 0;
    int add = 1;
    plat::ThreadHandle t = plat::CreateThread(
        [](void* arg) {
            plat::Sleep(50);
            counter += *static_cast<int*>(arg);
        },
        &add, nullptr);
    ASSERT_NE(t, nullptr);
    // The handle is closed while the thread is still sleeping; that must not stop the thread.
    plat::CloseThread(t);
    // Polls for up to 200 × 5 ms, about one second, for the thread to finish.
    for (int i = 0; i < 200 && counter.load() == 0; ++i) plat::Sleep(5);
    EXPECT_EQ(counter.load(), 1);
}

// Matching is case-sensitive, anchored at both ends, '*' may match nothing and '?' matches exactly
// one character.
TEST(PlatformFiles, WildcardTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.dll", "Vorantex.dll", true},   {"*.dll", "Vorantex.DLL", false}, {"*.dll", "a.dll.bak", false},
        {"*.dll", ".dll", true},           {"?.txt", "a.txt", true},         {"?.txt", "ab.txt", false},
        {"*", "", true},                   {"a*b*c", "axxbyyc", true},       {"a*b*c", "axxbyy", false},
        {"p1.pos", "p1.pos", true},        {"*.ped", "21100.ped", true},     {"**x", "abx", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(PlatformFiles, FindFilesByPatternExactCase) {
    // The mkdir results are ignored, so a rerun with the folders already there still works.
    mkdir("find_dir", 0755);
    mkdir("find_dir/sub.dll", 0755);  // a folder never matches
    for (const char* name : {"b.dll", "a.dll", "c.DLL", "d.txt"}) std::ofstream("find_dir/" + std::string(name)) << "x";
    std::vector<std::string> found = plat::FindFiles("find_dir\\*.dll");
    // Only bare file names come back, sorted ("a.dll" before "b.dll" though created later);
    // "c.DLL" and the folder "sub.dll" are left out.
    EXPECT_EQ(found, (std::vector<std::string>{"a.dll", "b.dll"}));
    EXPECT_TRUE(plat::FindFiles("no_such_dir\\*.dll").empty());
}

TEST(PlatformMessageBox, PluginBoxesReachTheRecorder) {
    // The recorder exists before any box is shown, so it captures the box from inside the plug-in
    // and the one from the program.
    plat::MessageBoxRecorder recorder;
    plat::LibraryHandle lib = plat::LoadLibrary("../Plugins/Sample.dll");
    ASSERT_NE(lib, nullptr);
    typedef void(EI_CALL * Show)(const char*);
    Show show = plat::GetProc<Show>(lib, "SampleShowBox");
    ASSERT_NE(show, nullptr);
    show("hello from the plug-in");
    // Until SetAnswer is called the recorder answers IDOK.
    EXPECT_EQ(plat::MessageBox("from the program", "Error", plat::MB_OK | plat::MB_ICONERROR), plat::IDOK);
    auto boxes = recorder.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "hello from the plug-in");
    EXPECT_EQ(boxes[0].caption, "Sample");
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].flags, unsigned(plat::MB_OK | plat::MB_ICONERROR));
    recorder.SetAnswer(plat::IDNO);
    EXPECT_EQ(plat::MessageBox("Save?", "Q", plat::MB_YESNO), plat::IDNO);
    plat::FreeLibrary(lib);
}

// PlaySoundAsync returns nothing, so the test passes as long as these calls return without
// crashing.
TEST(PlatformSound, MissingOrBadFilesAreSilent) {
    plat::PlaySoundAsync("no_such_file.wav");
    plat::PlaySoundAsync(nullptr);
    std::ofstream("bad.wav") << "not a wave file";
    plat::PlaySoundAsync("bad.wav");
    SUCCEED();
}

}  // namespace
