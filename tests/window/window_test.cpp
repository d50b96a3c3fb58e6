// The window layer on a real X server (run under Xvfb by run_with_xvfb.sh):
// painting, the message flow from worker threads, timers, message boxes,
// menus, accelerators, mouse capture, cursors and dialogs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "artwork.h"
#include "demo_board.h"
#include "host_bridge.h"
#include "resources.h"
#include "window.h"
#include "x_events.h"

using namespace plat;

namespace {

// ---- Recording what the window procedure receives ----

struct Received {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    // The thread that ran the procedure, so tests can check delivery on the window thread.
    uint32_t thread;
};
// Every message the extra procedure sees except WM_PAINT, in arrival order; SetUp clears it.
std::vector<Received> received;
// Per-test handler; when it returns kDefault the message falls through to DefWindowProc.
std::function<LRESULT(HWND, unsigned, WPARAM, LPARAM)> hook;

// Installed as the demo window's extra procedure, so it sees create, destroy and close after the
// demo counts them.
LRESULT ExtraProc(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) received.push_back({message, wParam, lParam, CurrentThreadId()});
    if (hook) {
        LRESULT result = hook(hWnd, message, wParam, lParam);
        // -12345 is kDefault, written as a literal because the constant is declared below.
        if (result != -12345) return result;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}
const LRESULT kDefault = -12345;  // a hook's "not handled"

int Count(unsigned message) {
    int n = 0;
    // The bool comparison adds 0 or 1.
    for (const Received& r : received) n += r.message == message;
    return n;
}

std::vector<Received> Commands() {
    std::vector<Received> out;
    for (const Received& r : received)
        if (r.message == WM_COMMAND) out.push_back(r);
    return out;
}

// Runs the loop until the condition holds (at most `seconds`).
bool PumpUntil(const std::function<bool()>& condition, double seconds = 5.0) {
    // ProcessMessages takes a function pointer and a context. The std::function is passed by
    // address and called through a lambda without captures. Tests treat a false result as a
    // timeout.
    return ProcessMessages(
        seconds, [](void* c) { return (*static_cast<const std::function<bool()>*>(c))(); },
        const_cast<std::function<bool()>*>(&condition));
}

void Pump(double seconds) { ProcessMessages(seconds); }

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "RGB(" << p.r << "," << p.g << "," << p.b << ")";
}

Pixel At(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    // Packed rows of three bytes per pixel; the offset is computed in size_t.
    const uint8_t* p = &rgb[((size_t)y * width + x) * 3];
    return {p[0], p[1], p[2]};
}

// The same colours the demo's light brush, dark brush and highlight pen use.
const Pixel kLight{200, 200, 200}, kDark{100, 100, 100}, kGreen{0, 255, 0};

Pixel PatternAt(int x, int y) {
    // Built once, on the first call.
    static const std::vector<uint8_t> pattern = MakeBackgroundPattern();
    // The background is tiled from the window's (0, 0), so any client pixel maps into the pattern
    // by modulo.
    return At(pattern, kPatternSize, x % kPatternSize, y % kPatternSize);
}

Pixel PieceImageAt(PieceArt piece, int x, int y) {
    // Rebuilt on every call.
    std::vector<uint8_t> bitmap = MakePieceBitmap(piece);
    return At(bitmap, kPieceBitmapWidth, x, y);
}

bool NoDisplay() {
    const char* display = getenv("DISPLAY");
    // Any value of VORANTEX_NO_X_SERVER, even an empty one, counts as no display.
    return getenv("VORANTEX_NO_X_SERVER") || !display || !*display;
}

// Runs before the other tests of the program: it needs the display not to
// be open yet.
TEST(WindowSystem, WithoutADisplayInitialisationFailsWithAReason) {
    // After any test has opened the display, a failed initialisation can no longer be checked.
    if (WindowSystemReady()) GTEST_SKIP() << "the display is already open in this process";
    std::string saved = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    // A display number the test expects to have no server, so the connection fails and the error
    // must name it.
    setenv("DISPLAY", ":4242", 1);
    std::string error;
    EXPECT_FALSE(InitWindowSystem(&error));
    EXPECT_NE(error.find(":4242"), std::string::npos) << error;
    // With DISPLAY unset, the error must name the variable itself.
    unsetenv("DISPLAY");
    EXPECT_FALSE(InitWindowSystem(&error));
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    // Only a non-empty earlier value is restored; an empty one stays unset.
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    // Both failures must leave the system unready, so a later fixture can still initialise it.
    EXPECT_FALSE(WindowSystemReady());
}

class WindowTest : public ::testing::Test {
protected:
    // Opens the display at most once per process, resets all shared recording state, creates a
    // fresh demo window, and waits until it is mapped and painted.
    void SetUp() override {
        if (!WindowSystemReady()) {
            if (NoDisplay()) GTEST_SKIP() << "no X server could be started";
            std::string error;
            ASSERT_TRUE(InitWindowSystem(&error)) << error;
        }
        received.clear();
        hook = nullptr;
        // A fresh DemoState puts the highlight at (1, 2) and zeroes the counters, so the counts
        // checked later belong to this window alone.
        demo::state = demo::DemoState();
        hWnd = demo::CreateDemoWindow(800, 600, ExtraProc);
        ASSERT_NE(hWnd, nullptr);
        ShowWindow(hWnd, SW_SHOW);
        // Tests read pixels, so they must not start before the window is mapped and has painted
        // once.
        ASSERT_TRUE(PumpUntil([&] { return demo::state.paints > 0 && xev::IsMapped(hWnd); }));
        Pump(0.05);
    }
    void TearDown() override {
        hook = nullptr;
        // Resets the presenter so one test's recording presenter does not catch another test's
        // boxes.
        SetMessageBoxPresenter(nullptr);
        // Some tests have already destroyed the window themselves.
        if (IsWindow(hWnd)) DestroyWindow(hWnd);
        Pump(0.02);
    }
    // The default 500 rows cover the board (origin 50 plus 8 × 50 = 450) and the label.
    std::vector<uint8_t> Screen(int w = 800, int h = 500) { return ReadClientPixels(hWnd, 0, 0, w, h); }
    HWND hWnd = nullptr;
};

// ---- Painting ----------------------------------------------------------------------

TEST_F(WindowTest, BoardPaintWithOriginMemoryContextMasksAndHighlight) {
    // Exactly one WM_CREATE, because the state was reset just before the window was created.
    EXPECT_EQ(demo::state.creates, 1);
    std::vector<uint8_t> screen = Screen();
    ASSERT_FALSE(screen.empty());
    auto at = [&](int x, int y) { return At(screen, 800, x, y); };
    // Squares at the (50, 50) origin, light where x + y is even; sampled near
    // each cell's corner, away from pieces and the highlight frame.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(50 + 50 * x + 4, 50 + 50 * y + 4), (x + y) % 2 == 0 ? kLight : kDark) << x << "," << y;
    // The origin's first cell starts exactly at device (50, 50).
    EXPECT_EQ(at(50, 50), kLight);
    // Column 49 and row 49 lie just outside the board, where the pattern shows.
    EXPECT_EQ(at(49, 60), PatternAt(49, 60));
    EXPECT_EQ(at(60, 49), PatternAt(60, 49));

    // The highlight: a 2-pixel green frame inside cell (1, 2), then its brush.
    int hx = 50 + 50 * 1, hy = 50 + 50 * 2;
    // With a width of 2 the frame stays inside cell (1, 2): columns hx and hx + 1 are green and hx
    // + 2 is the dark brush. On the right, hx + 49 is green and hx + 47 is dark.
    EXPECT_EQ(at(hx, hy + 10), kGreen);
    EXPECT_EQ(at(hx + 1, hy + 10), kGreen);
    EXPECT_EQ(at(hx + 2, hy + 10), kDark);
    EXPECT_EQ(at(hx + 49, hy + 10), kGreen);
    EXPECT_EQ(at(hx + 47, hy + 10), kDark);
    EXPECT_EQ(at(hx + 20, hy + 49), kGreen);
    EXPECT_EQ(at(hx + 20, hy), kGreen);

    // Pieces: the image inside the mask, the square's colour around it.
    struct Case {
        int x, y;
        PieceArt piece;
    } cases[] = {{1, 0, kArtBlackMan}, {1, 2, kArtBlackKing}, {0, 5, kArtWhiteMan}, {6, 5, kArtWhiteKing}};
    for (const Case& c : cases) {
        int left = 50 + 50 * c.x, top = 50 + 50 * c.y;
        for (int dy = 2; dy < 48; dy += 3) {
            for (int dx = 2; dx < 48; dx += 3) {
                Pixel image = PieceImageAt(c.piece, dx, dy);
                // All four cells are dark (1+0, 1+2, 0+5 and 6+5 are odd), and black image pixels
                // let that colour through.
                Pixel expected = image == Pixel{0, 0, 0} ? kDark : image;
                EXPECT_EQ(at(left + dx, top + dy), expected) << c.x << "," << c.y << " at " << dx << "," << dy;
            }
        }
        EXPECT_EQ(at(left + 25, top + 25), PieceImageAt(c.piece, 25, 25));
        EXPECT_EQ(at(left + 3, top + 25), kDark) << "left of the piece";
        EXPECT_EQ(at(left + 46, top + 25), kDark) << "right of the piece";
    }

    // The label "Best move:" at logical (500, 80): dark text pixels on the
    // pattern.
    int textPixels = 0;
    // The box starts at device (550, 130), where logical (500, 80) lands; pixels with red below 90
    // are counted as text.
    for (int y = 130; y < 150; ++y)
        for (int x = 550; x < 640; ++x) textPixels += at(x, y).r < 90;
    EXPECT_GT(textPixels, 30);

    // The pattern is tiled from the window's (0, 0), whatever the origin.
    EXPECT_EQ(at(10, 10), PatternAt(10, 10));
    EXPECT_EQ(at(700, 300), PatternAt(700, 300));
    EXPECT_EQ(at(455, 470), PatternAt(455, 470));

    // What is on the screen is the window's surface.
    EXPECT_EQ(ReadSurfacePixels(hWnd, 0, 0, 800, 500), screen);
}

TEST_F(WindowTest, RepaintKeepsThePictureUnlessErased) {
    int paints = demo::state.paints;
    // From now on a paint only counts, so whatever is on screen afterwards was there before the
    // repaint.
    demo::state.paintEverything = false;
    // Without erasing, the light cell at device (54, 54) stays from the earlier paint.
    InvalidateRect(hWnd, nullptr, false);
    ASSERT_TRUE(PumpUntil([&] { return demo::state.paints > paints; }));
    Pump(0.05);
    std::vector<uint8_t> screen = Screen();
    EXPECT_EQ(At(screen, 800, 54, 54), kLight) << "a repaint without erasing starts from the old picture";

    paints = demo::state.paints;
    // With erasing, the background pattern replaces the board before the empty paint.
    InvalidateRect(hWnd, nullptr, true);
    ASSERT_TRUE(PumpUntil([&] { return demo::state.paints > paints; }));
    Pump(0.05);
    screen = Screen();
    EXPECT_EQ(At(screen, 800, 54, 54), PatternAt(54, 54)) << "an erasing repaint starts from the background";
    EXPECT_EQ(At(screen, 800, 300, 300), PatternAt(300, 300));
}

TEST_F(WindowTest, DrawingOutsidePaintReachesTheScreenWithoutARepaint) {
    int paints = demo::state.paints;
    // A context obtained outside WM_PAINT; what is drawn with it must appear without any paint
    // message.
    HDC dc = GetDC(hWnd);
    ASSERT_NE(dc, nullptr);
    SetViewportOrgEx(dc, 50, 50);
    SetTextColor(dc, RGB(25, 50, 255));
    // The default background mode is opaque: the text cell is filled white.
    TextOut(dc, 600, 300, "4:59");
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 600, 330, "4:58");
    ReleaseDC(hWnd, dc);
    Pump(0.1);
    // No WM_PAINT was needed for the text to appear.
    EXPECT_EQ(demo::state.paints, paints);
    std::vector<uint8_t> screen = Screen(800, 420);
    int white = 0, blue = 0, pattern = 0;
    for (int y = 350; y < 364; ++y) {
        for (int x = 650; x < 670; ++x) {
            Pixel p = At(screen, 800, x, y);
            white += p == Pixel{255, 255, 255};
            blue += p.b > 200 && p.r < 120;
        }
    }
    // The transparent line starts at device row 380.
    for (int y = 380; y < 394; ++y)
        for (int x = 650; x < 670; ++x) pattern += At(screen, 800, x, y) == PatternAt(x, y);
    EXPECT_GT(white, 20);
    EXPECT_GT(blue, 10);
    EXPECT_GT(pattern, 20) << "transparent text leaves the background between the strokes";
}

TEST_F(WindowTest, RasterBlitsAndOrAndClipToTheSource) {
    // Three pixels: (3C,FF,0F), black and white. AND with the fill (F0,0F,AA) gives (30,0F,0A),
    // black, and the fill. OR gives (FC,FF,AF), the fill, and white.
    const uint8_t src[3 * 3] = {0x3C, 0xFF, 0x0F, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
    HBITMAP bitmap = CreateBitmapFromRGB(3, 1, src);
    HBRUSH fill = CreateSolidBrush(RGB(0xF0, 0x0F, 0xAA));
    HDC dc = GetDC(hWnd);
    HDC memory = CreateCompatibleDC(dc);
    SelectObject(memory, bitmap);
    RECT area = {0, 0, 10, 2};
    FillRect(dc, &area, fill);
    BitBlt(dc, 0, 0, 3, 1, memory, 0, 0, SRCAND);
    BitBlt(dc, 0, 1, 3, 1, memory, 0, 0, SRCPAINT);
    // Columns beyond the 3-pixel source are left alone.
    BitBlt(dc, 5, 0, 4, 1, memory, 1, 0, SRCCOPY);
    ReleaseDC(hWnd, dc);
    DeleteDC(memory);
    std::vector<uint8_t> s = ReadSurfacePixels(hWnd, 0, 0, 10, 2);
    // 10 × 2 pixels × 3 bytes.
    ASSERT_EQ(s.size(), 60u);
    EXPECT_EQ(At(s, 10, 0, 0), (Pixel{0x30, 0x0F, 0x0A}));
    EXPECT_EQ(At(s, 10, 1, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(s, 10, 2, 0), (Pixel{0xF0, 0x0F, 0xAA}));
    EXPECT_EQ(At(s, 10, 0, 1), (Pixel{0xFC, 0xFF, 0xAF}));
    EXPECT_EQ(At(s, 10, 1, 1), (Pixel{0xF0, 0x0F, 0xAA}));
    EXPECT_EQ(At(s, 10, 2, 1), (Pixel{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(At(s, 10, 5, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(s, 10, 6, 0), (Pixel{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(At(s, 10, 7, 0), (Pixel{0xF0, 0x0F, 0xAA}));
    DeleteObject(fill);
    DeleteObject(bitmap);
}

// ---- Messages from worker threads ----------------------------------------------------

struct FloodArgs {
    HWND hWnd;
    int reports;
};

// Sends a flood of reports, one move, a second flood, and a second move, all from the worker
// thread.
void FloodThenMove(void* arg) {
    FloodArgs* a = static_cast<FloodArgs*>(arg);
    for (int i = 0; i < a->reports; ++i) PostMessage(a->hWnd, WM_USER + 2, 0, 0);
    PostMessage(a->hWnd, WM_USER + 1, 0x1234, 0);
    for (int i = 0; i < a->reports; ++i) PostMessage(a->hWnd, WM_USER + 3, 0, 0);
    PostMessage(a->hWnd, WM_USER + 1, 0x5678, 0);
}

TEST_F(WindowTest, PostedMessagesFromAWorkerArriveInOrderAndReportFloodsAreCoalesced) {
    // Only these two ids may be merged; moves (WM_USER + 1) may not.
    CoalescePostedMessage(WM_USER + 2);
    CoalescePostedMessage(WM_USER + 3);
    FloodArgs args{hWnd, 200000};
    ThreadHandle worker = CreateThread(FloodThenMove, &args, nullptr);
    ASSERT_NE(worker, nullptr);
    // Up to 20 seconds are allowed, because 400,000 posts are made.
    ASSERT_TRUE(PumpUntil([] { return Count(WM_USER + 1) == 2; }, 20));
    EXPECT_TRUE(WaitForThread(worker, 5000));
    CloseThread(worker);
    Pump(0.05);
    std::vector<WPARAM> moves;
    for (const Received& r : received) {
        if (r.message >= WM_USER + 1 && r.message <= WM_USER + 3) {
            EXPECT_EQ(r.thread, CurrentThreadId()) << "delivered on the window thread";
        }
        if (r.message == WM_USER + 1) moves.push_back(r.wParam);
    }
    EXPECT_EQ(moves, (std::vector<WPARAM>{0x1234, 0x5678}));
    EXPECT_GE(Count(WM_USER + 2), 1);
    EXPECT_GE(Count(WM_USER + 3), 1);
    // Fewer than the 400,000 reports posted arrive, which shows some were merged.
    EXPECT_LT(Count(WM_USER + 2) + Count(WM_USER + 3), 2 * args.reports);
    // Every report posted after the first move comes after it.
    bool moveSeen = false;
    for (const Received& r : received) {
        if (r.message == WM_USER + 1) moveSeen = true;
        if (r.message == WM_USER + 3) {
            EXPECT_TRUE(moveSeen);
        }
    }
}

TEST_F(WindowTest, UncoalescedPostsAreAllDelivered) {
    struct Args {
        HWND hWnd;
    } args{hWnd};
    ThreadHandle worker = CreateThread(
        [](void* a) {
            // Ids 0..2999 in wParam; each one must arrive, in order.
            for (int i = 0; i < 3000; ++i) PostMessage(static_cast<Args*>(a)->hWnd, WM_USER + 7, (WPARAM)i, 0);
        },
        &args, nullptr);
    ASSERT_TRUE(PumpUntil([] { return Count(WM_USER + 7) == 3000; }, 20));
    WaitForThread(worker);
    CloseThread(worker);
    WPARAM expected = 0;
    for (const Received& r : received) {
        if (r.message == WM_USER + 7) {
            EXPECT_EQ(r.wParam, expected++);
        }
    }
}

TEST_F(WindowTest, ClosingDestroysThroughTheProcedureAndLaterPostsAreRefused) {
    // Escape does not close the main window.
    ASSERT_TRUE(xev::SendKey(hWnd, "Escape"));
    Pump(0.2);
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_EQ(demo::state.closes, 0);

    // The close request passes through both procedures and ends in destruction, counted once each.
    ASSERT_TRUE(xev::SendCloseRequest(hWnd));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hWnd); }));
    EXPECT_EQ(demo::state.closes, 1);
    EXPECT_EQ(demo::state.destroys, 1);
    // Once the window is gone, posting, timers and contexts all refuse its handle.
    EXPECT_FALSE(PostMessage(hWnd, WM_USER + 1, 0, 0));
    EXPECT_FALSE(SetTimer(hWnd, 1, 100));
    EXPECT_EQ(GetDC(hWnd), nullptr);
}

// ---- Timers ------------------------------------------------------------------------------

TEST_F(WindowTest, TimerRepeatsCanBeReArmedFromItsHandlerAndStopsWhenKilled) {
    std::vector<uint32_t> ticks;
    hook = [&](HWND w, unsigned message, WPARAM wParam, LPARAM) -> LRESULT {
        // Only timer 1 is handled; anything else goes to DefWindowProc.
        if (message != WM_TIMER || wParam != 1) return kDefault;
        ticks.push_back(GetTickCount());
        // Re-arming from within the handler changes the period to 250 ms, so ticks 3 and 4 come at
        // least 150 ms apart.
        if (ticks.size() == 2) SetTimer(w, 1, 250);
        // The fourth tick kills the timer; the 0.6 s pump below must bring no fifth.
        if (ticks.size() == 4) KillTimer(w, 1);
        return 0;
    };
    ASSERT_TRUE(SetTimer(hWnd, 1, 30));
    ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 4; }));
    Pump(0.6);
    ASSERT_EQ(ticks.size(), 4u) << "no tick after KillTimer";
    EXPECT_GE(ticks[2] - ticks[1], 150u) << "the re-armed period (250 ms, not 30) applies";
    EXPECT_GE(ticks[3] - ticks[2], 150u);
    // A second kill of the same timer reports false.
    EXPECT_FALSE(KillTimer(hWnd, 1));
}

// ---- Message boxes ---------------------------------------------------------------------------

struct ShownBox {
    std::string text, caption;
    unsigned flags;
    uint32_t thread;
};
// Boxes passed to RecordBox, in the order shown.
std::vector<ShownBox> shownBoxes;

// A presenter that records the box instead of showing it, and answers IDOK to each.
int RecordBox(const char* text, const char* caption, unsigned flags) {
    shownBoxes.push_back({text, caption, flags, CurrentThreadId()});
    return IDOK;
}

struct BoxWorker {
    // Atomic because the worker writes the answers while the test thread later reads them.
    std::atomic<int> answers[2] = {0, 0};
};

void RaiseBoxes(void* arg) {
    BoxWorker* w = static_cast<BoxWorker*>(arg);
    // A plug-in's box during a search: through the platform layer and the
    // program's host bridge.
    w->answers[0] = MessageBox("move not found: %s %n", "c3d4", MB_OK | MB_ICONWARNING);
    // The worker's answer comes before any box is shown: IDYES is expected here, while RecordBox
    // would answer IDOK.
    w->answers[1] = MessageBox("Continue?", "Question", MB_YESNO | MB_ICONQUESTION);
}

TEST_F(WindowTest, BoxesFromAWorkerAreShownByTheWindowThreadWithoutBlockingTheWorker) {
    shownBoxes.clear();
    InstallWindowMessageBoxes();
    SetMessageBoxPresenter(RecordBox);
    BoxWorker worker;
    ThreadHandle thread = CreateThread(RaiseBoxes, &worker, nullptr);
    ASSERT_NE(thread, nullptr);
    // The window thread waits for the worker without running its loop, as
    // it does after stopping an engine: the worker must not wait for it.
    ASSERT_TRUE(WaitForThread(thread, 10000)) << "the worker blocked on its box";
    CloseThread(thread);
    EXPECT_EQ(worker.answers[0].load(), IDOK);
    EXPECT_EQ(worker.answers[1].load(), IDYES);
    EXPECT_TRUE(shownBoxes.empty()) << "nothing is shown before the window thread runs its loop";

    // Boxes appear only once the loop runs, and they are presented on the window thread.
    ASSERT_TRUE(PumpUntil([] { return shownBoxes.size() == 2; }));
    EXPECT_EQ(shownBoxes[0].text, "move not found: %s %n");
    EXPECT_EQ(shownBoxes[0].caption, "c3d4");
    EXPECT_EQ(shownBoxes[0].flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(shownBoxes[1].caption, "Question");
    for (const ShownBox& box : shownBoxes) EXPECT_EQ(box.thread, CurrentThreadId());

    // On the window thread a box is shown at once and answers.
    EXPECT_EQ(MessageBox("Start position reached", "Error", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(shownBoxes.size(), 3u);
    EXPECT_EQ(shownBoxes[2].caption, "Error");
    // Leaves no host handler behind for later tests.
    SetHostMessageBoxHandler(nullptr);
}

TEST_F(WindowTest, BoxesStillQueuedWhenTheWindowGoesAreWrittenToStandardError) {
    InstallWindowMessageBoxes();
    struct Args {
        int answer = 0;
    } args;
    ThreadHandle thread = CreateThread(
        [](void* a) { static_cast<Args*>(a)->answer = MessageBox("lost box?", "Late", MB_OK); }, &args, nullptr);
    ASSERT_TRUE(WaitForThread(thread, 10000));
    CloseThread(thread);
    testing::internal::CaptureStderr();
    // Destroying the window writes each queued box to standard error as "[caption] text".
    DestroyWindow(hWnd);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Late] lost box?"), std::string::npos) << err;
    SetHostMessageBoxHandler(nullptr);
}

TEST_F(WindowTest, ModalBoxShowsItsCaptionAndAnswersByButtonAndEscape) {
    struct Case {
        unsigned flags;
        const char* key;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONWARNING, "Return", IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, "Escape", IDCANCEL},
        {MB_OKCANCEL, "Return", IDOK},
        {MB_YESNO | MB_ICONQUESTION, "Escape", IDNO},
        {MB_YESNO | MB_ICONERROR, "Return", IDYES},
    };
    for (const Case& c : cases) {
        const char* key = c.key;
        int pressed = 0;
        // The main window's timer 9 still fires while ShowMessageBox runs its modal loop, so this
        // hook drives the box.
        hook = [&](HWND w, unsigned message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message != WM_TIMER || wParam != 9) return kDefault;
            // The box is found by its exact caption, so @ and & must reach the title unchanged.
            unsigned long box = xev::FindTopLevelTitled("Game over @&");
            if (box) {
                // Killing the timer once the box is found sends exactly one key per box.
                KillTimer(w, 9);
                xev::SendKeyTo(box, key);
                ++pressed;
            }
            return 0;
        };
        SetTimer(hWnd, 9, 50);
        // Return picks the first button (OK or Yes); Escape picks Cancel, or No on a yes/no box.
        int answer = ShowMessageBox(hWnd, "You have won!!! 100% @C &&", "Game over @&", c.flags);
        EXPECT_EQ(pressed, 1);
        EXPECT_EQ(answer, c.answer) << c.flags << " " << c.key;
    }
}

// Without a window manager nobody draws a box's title bar, so the box shows
// its caption ("Invalid move from white" above the engine's move text) as its
// first line; with one (its check window named on the root window, as a
// window manager does) the caption is left to the title bar. Either way the
// caption is the box's title.
TEST_F(WindowTest, ModalBoxShowsItsCaptionInsideOnlyWithoutAWindowManager) {
    const char* const caption = "Invalid move from white";
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "a window manager runs" : "no window manager");
        // Pretends a window manager is, or is not, running; the main window's native window serves
        // as the check window.
        xev::ClaimWindowManager(windowManager, GetNativeWindow(hWnd));
        std::vector<std::string> labels;
        hook = [&](HWND w, unsigned message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message != WM_TIMER || wParam != 9) return kDefault;
            unsigned long box = xev::FindTopLevelTitled(caption);
            if (box) {
                KillTimer(w, 9);
                // The labels of every widget in the box, read before Return closes it.
                labels = xev::WidgetLabels(caption);
                xev::SendKeyTo(box, "Return");
            }
            return 0;
        };
        SetTimer(hWnd, 9, 50);
        EXPECT_EQ(ShowMessageBox(hWnd, "f6:e7:b6:a5", caption, MB_OK), IDOK);
        ASSERT_NE(std::find(labels.begin(), labels.end(), "OK"), labels.end()) << "the box was not seen";
        // The caption appears as a label only when there is no window manager.
        const bool inside = std::find(labels.begin(), labels.end(), caption) != labels.end();
        EXPECT_EQ(inside, !windowManager);
    }
    // Restores the state with no window manager for later tests.
    xev::ClaimWindowManager(false);
}

// ---- Menus, accelerators ----------------------------------------------------------------------

TEST_F(WindowTest, MenuCheckMarksChangeOnlyWhenTheProgramSetsThem) {
    HMENU main = GetMenu(hWnd);
    ASSERT_NE(main, nullptr);
    // Initial marks come from the menu resource.
    EXPECT_EQ(GetMenuItemState(main, IDM_HIGHLIGHT_LAST_MOVE), (int)MF_CHECKED);
    EXPECT_EQ(GetMenuItemState(main, IDM_SOUND), (int)MF_CHECKED);
    EXPECT_EQ(GetMenuItemState(main, IDM_FLIP_VIEW), (int)MF_UNCHECKED);
    EXPECT_EQ(GetMenuItemState(main, IDM_EXIT), (int)MF_UNCHECKED);
    // An id absent from the menu gives -1.
    EXPECT_EQ(GetMenuItemState(main, 4242), -1);
    EXPECT_EQ(GetMenuItemText(main, IDM_SAVE_POSITION), "Save position");
    EXPECT_EQ(GetMenuItemText(main, IDM_ENGINES), "Engines...");

    // A pick sends WM_COMMAND with 0 in the high word.
    ASSERT_TRUE(PickMenuItem(hWnd, IDM_FLIP_VIEW));
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(LOWORD(Commands()[0].wParam), (unsigned)IDM_FLIP_VIEW);
    EXPECT_EQ(HIWORD(Commands()[0].wParam), 0u);
    EXPECT_EQ(GetMenuItemState(main, IDM_FLIP_VIEW), (int)MF_UNCHECKED) << "a pick does not tick by itself";
    // CheckMenuItem returns the item's previous state.
    EXPECT_EQ(CheckMenuItem(main, IDM_FLIP_VIEW, MF_CHECKED), (int)MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(main, IDM_SOUND, MF_UNCHECKED), (int)MF_CHECKED);
    ASSERT_TRUE(PickMenuItem(hWnd, IDM_FLIP_VIEW));
    EXPECT_EQ(GetMenuItemState(main, IDM_FLIP_VIEW), (int)MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(main, 4242, MF_CHECKED), -1);

    // The set-up bar replaces the main one; each keeps its marks.
    int ox, oy;
    ASSERT_TRUE(GetClientOrigin(hWnd, &ox, &oy));
    HMENU setup = LoadMenu(IDR_SETUP_MENU);
    ASSERT_TRUE(SetMenu(hWnd, setup));
    EXPECT_EQ(GetMenu(hWnd), setup);
    EXPECT_EQ(GetMenuItemState(setup, IDM_SETUP_WHITE_TO_MOVE), (int)MF_CHECKED);
    // Only items on the bar shown can be picked.
    EXPECT_FALSE(PickMenuItem(hWnd, IDM_FLIP_VIEW)) << "not on the bar shown";
    ASSERT_TRUE(PickMenuItem(hWnd, IDM_SETUP_BLACK_TO_MOVE));
    EXPECT_EQ(LOWORD(Commands().back().wParam), (unsigned)IDM_SETUP_BLACK_TO_MOVE);
    CheckMenuItem(setup, IDM_SETUP_WHITE_TO_MOVE, MF_UNCHECKED);
    CheckMenuItem(setup, IDM_SETUP_BLACK_TO_MOVE, MF_CHECKED);
    ASSERT_TRUE(SetMenu(hWnd, main));
    EXPECT_EQ(GetMenuItemState(main, IDM_FLIP_VIEW), (int)MF_CHECKED);
    EXPECT_EQ(GetMenuItemState(main, IDM_SOUND), (int)MF_UNCHECKED);
    ASSERT_TRUE(SetMenu(hWnd, setup));
    EXPECT_EQ(GetMenuItemState(setup, IDM_SETUP_WHITE_TO_MOVE), (int)MF_UNCHECKED);
    EXPECT_EQ(GetMenuItemState(setup, IDM_SETUP_BLACK_TO_MOVE), (int)MF_CHECKED);
    int ox2, oy2;
    GetClientOrigin(hWnd, &ox2, &oy2);
    EXPECT_EQ(ox2, ox);
    // Both bars occupy the same height, so the client origin does not move.
    EXPECT_EQ(oy2, oy) << "swapping bars keeps the client area";
    ASSERT_TRUE(SetMenu(hWnd, main));
    DestroyMenu(setup);
    // The window's own menu is back as the demo made it.
    CheckMenuItem(main, IDM_FLIP_VIEW, MF_UNCHECKED);
    CheckMenuItem(main, IDM_SOUND, MF_CHECKED);
}

TEST_F(WindowTest, AcceleratorsActWhicheverBarIsShownAndMatchModifiersExactly) {
    HACCEL accelerators = LoadAccelerators(IDR_ACCELERATORS);
    // Commands from this table arrive with 1 in the high word.
    SetAccelerators(accelerators, hWnd);
    HMENU main = GetMenu(hWnd);
    HMENU setup = LoadMenu(IDR_SETUP_MENU);
    struct Case {
        const char* key;
        unsigned modifiers;
        int command;
    } cases[] = {
        {"F9", 0, IDM_ANALYSE},
        {"Delete", 0, IDM_UNDO_MOVE},
        {"Insert", 0, IDM_REDO_MOVE},
        {"Home", 0, IDM_START_POSITION},
        {"End", 0, IDM_FINAL_POSITION},
        {"s", xev::kControl, IDM_SAVE_POSITION},
        {"s", xev::kAlt, IDM_SETUP_POSITION},
        {"f", xev::kControl, IDM_FLIP_VIEW},
        {"s", 0, -1},
        {"f", xev::kControl | xev::kShift, -1},
        {"F9", xev::kControl, -1},
    };
    // The same keys must work with the main bar and then with the set-up bar.
    for (int bar = 0; bar < 2; ++bar) {
        if (bar == 1) SetMenu(hWnd, setup);
        for (const Case& c : cases) {
            // Cleared for each key, so each press is judged alone.
            received.clear();
            ASSERT_TRUE(xev::SendKey(hWnd, c.key, c.modifiers)) << c.key;
            // Extra modifiers, such as Shift with Ctrl+f or Ctrl with F9, must produce nothing.
            if (c.command < 0) {
                Pump(0.15);
                EXPECT_TRUE(Commands().empty()) << c.key << " " << c.modifiers;
                continue;
            }
            ASSERT_TRUE(PumpUntil([] { return !Commands().empty(); }, 3)) << c.key << " bar " << bar;
            Pump(0.05);
            // One command per press, with no repeat and no second delivery.
            ASSERT_EQ(Commands().size(), 1u) << "one command per key press";
            EXPECT_EQ(LOWORD(Commands()[0].wParam), (unsigned)c.command) << c.key;
            EXPECT_EQ(HIWORD(Commands()[0].wParam), 1u) << "marked as an accelerator";
        }
    }
    SetMenu(hWnd, main);
    DestroyMenu(setup);
    // Once the table is destroyed, F9 must produce nothing.
    DestroyAcceleratorTable(accelerators);
    received.clear();
    ASSERT_TRUE(xev::SendKey(hWnd, "F9"));
    Pump(0.15);
    EXPECT_TRUE(Commands().empty()) << "a destroyed table is no longer used";
}

// ---- Mouse and cursors -----------------------------------------------------------------------

TEST_F(WindowTest, DragWithCaptureGetsMovesAndTheReleaseOutsideTheWindow) {
    HCURSOR pieceCursor = LoadCursor(IDC_WHITE_MAN);
    HCURSOR arrow = LoadCursor(IDC_ARROW);
    ASSERT_NE(pieceCursor, nullptr);
    hook = [&](HWND w, unsigned message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_LBUTTONDOWN) {
            // The capture starts on the press and ends on the release, but only if this window
            // still holds it.
            SetCapture(w);
            SetCursor(pieceCursor);
        } else if (message == WM_LBUTTONUP && GetCapture() == w) {
            ReleaseCapture();
            SetCursor(arrow);
        }
        // Returns kDefault, so DefWindowProc still runs after the hook.
        return kDefault;
    };
    ASSERT_TRUE(xev::SendMouse(hWnd, xev::kPress, 75, 125, false));
    ASSERT_TRUE(PumpUntil([] { return Count(WM_LBUTTONDOWN) == 1; }));
    EXPECT_EQ(GetCapture(), hWnd);
    EXPECT_EQ(GetCursor(), pieceCursor);
    const Received* down = nullptr;
    for (const Received& r : received)
        if (r.message == WM_LBUTTONDOWN) down = &r;
    EXPECT_EQ(GET_X_LPARAM(down->lParam), 75);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), 125) << "client coordinates start below the menu bar";

    // x -20 is left of the client area; the window holding the capture still gets the move, with a
    // negative x.
    ASSERT_TRUE(xev::SendMouse(hWnd, xev::kMove, -20, 130, true));
    ASSERT_TRUE(PumpUntil([] { return Count(WM_MOUSEMOVE) >= 1; }));
    const Received* move = nullptr;
    for (const Received& r : received)
        if (r.message == WM_MOUSEMOVE) move = &r;
    EXPECT_EQ(GET_X_LPARAM(move->lParam), -20);
    EXPECT_EQ(GET_Y_LPARAM(move->lParam), 130);
    EXPECT_TRUE(move->wParam & MK_LBUTTON);

    ASSERT_TRUE(xev::SendMouse(hWnd, xev::kRelease, -20, 130, true));
    ASSERT_TRUE(PumpUntil([] { return Count(WM_LBUTTONUP) == 1; }));
    // The release outside the window reached the hook, which ended the capture and restored the
    // arrow.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCursor(), arrow);
    for (const Received& r : received) {
        if (r.message == WM_LBUTTONUP) {
            EXPECT_EQ(GET_X_LPARAM(r.lParam), -20);
        }
    }
    // A loaded piece cursor can be destroyed; standard ones cannot, as checked below.
    EXPECT_TRUE(DestroyCursor(pieceCursor));
}

TEST_F(WindowTest, CursorsSwitchBetweenPiecesWaitAndArrow) {
    int ids[] = {IDC_WHITE_MAN, IDC_WHITE_KING, IDC_BLACK_MAN, IDC_BLACK_KING, IDC_WAIT, IDC_ARROW};
    HCURSOR previous = GetCursor();
    for (int round = 0; round < 3; ++round) {
        for (int id : ids) {
            HCURSOR cursor = LoadCursor(id);
            ASSERT_NE(cursor, nullptr) << id;
            // SetCursor returns the cursor that was shown before.
            EXPECT_EQ(SetCursor(cursor), previous);
            EXPECT_EQ(GetCursor(), cursor);
            // Destroys each cursor once it has been replaced; standard cursors survive this, so
            // the loop can come round to them again.
            DestroyCursor(previous);
            previous = cursor;
            Pump(0.01);
        }
    }
    // An unknown id gives null.
    EXPECT_EQ(LoadCursor(4242), nullptr);
    // Destroying the cursor shown brings the arrow back.
    HCURSOR piece = LoadCursor(IDC_BLACK_KING);
    SetCursor(piece);
    EXPECT_TRUE(DestroyCursor(piece));
    // This relies on IDC_ARROW loading to the same handle the layer falls back to.
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_ARROW));
    // Standard cursors refuse destruction.
    EXPECT_FALSE(DestroyCursor(LoadCursor(IDC_WAIT))) << "standard cursors stay";
    EXPECT_TRUE(IsWindow(hWnd));
}

// ---- Dialogs ----------------------------------------------------------------------------------

std::string lastText;
// -1 means no check state has been recorded yet.
int lastCheck = -1;

intptr_t TimeControlProc(HWND hDlg, unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // 77 is the last argument passed to DialogBox.
        EXPECT_EQ(lParam, 77);
        SetDlgItemText(hDlg, IDC_BASE_TIME, "5");
        SetDlgItemText(hDlg, IDC_INCREMENT, "0");
        // The dialog's own timer drives its input while DialogBox runs its modal loop.
        SetTimer(hDlg, 3, 30);
        return 1;
    case WM_TIMER:
        KillTimer(hDlg, 3);
        // 20 digits read into a 16-byte buffer give 15 characters plus the terminator.
        SetDlgItemText(hDlg, IDC_BASE_TIME, "12345678901234567890");
        // The click arrives as WM_COMMAND with IDOK, handled below.
        ClickDlgButton(hDlg, IDOK);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char buffer[16];
            GetDlgItemText(hDlg, IDC_BASE_TIME, buffer, sizeof buffer);
            lastText = buffer;
            EndDialog(hDlg, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, IDCANCEL);
        }
        return 1;
    }
    return 0;
}

intptr_t OptionsProc(HWND hDlg, unsigned message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(hDlg, IDC_MEMORY_LIMIT, "64");
        CheckDlgButton(hDlg, IDC_PONDER, BST_UNCHECKED);
        SetTimer(hDlg, 3, 30);
        return 1;
    case WM_TIMER:
        KillTimer(hDlg, 3);
        ClickDlgButton(hDlg, IDC_PONDER);
        // The box started unchecked, so one click leaves it checked.
        lastCheck = (int)IsDlgButtonChecked(hDlg, IDC_PONDER);
        // Escape arrives as IDCANCEL, which becomes the result of DialogBox.
        xev::SendKeyTo(GetNativeWindow(hDlg), "Escape");
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, LOWORD(wParam));
        return 1;
    }
    return 0;
}

int staleTicks = 0;
HWND staleDialog = nullptr;

// Starts a 10 ms timer and ends the dialog at once, so a timer that outlived the dialog would
// increment staleTicks.
intptr_t LeavesItsTimerProc(HWND hDlg, unsigned message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        staleDialog = hDlg;
        SetTimer(hDlg, 5, 10);
        EndDialog(hDlg, IDOK);
    } else if (message == WM_TIMER) {
        ++staleTicks;
    }
    // Returns 1 for every message, including ones it ignores.
    return 1;
}

TEST_F(WindowTest, ADialogsTimersEndWithIt) {
    EXPECT_EQ(DialogBox(IDD_ABOUT, hWnd, LeavesItsTimerProc), (intptr_t)IDOK);
    Pump(0.15);
    EXPECT_EQ(staleTicks, 0);
    EXPECT_FALSE(IsWindow(staleDialog));
    EXPECT_FALSE(KillTimer(staleDialog, 5)) << "the timer went with the dialog";
}

TEST_F(WindowTest, DialogFieldsButtonsCheckBoxAndEscape) {
    lastText.clear();
    EXPECT_EQ(DialogBox(IDD_TIME_CONTROL, hWnd, TimeControlProc, 77), (intptr_t)IDOK);
    EXPECT_EQ(lastText, "123456789012345") << "at most size - 1 characters";
    // No dialog stays active after DialogBox returns.
    EXPECT_EQ(GetActiveDialog(), nullptr);

    lastCheck = -1;
    EXPECT_EQ(DialogBox(IDD_OPTIONS, hWnd, OptionsProc), (intptr_t)IDCANCEL);
    EXPECT_EQ(lastCheck, (int)BST_CHECKED);
    // An unknown template id gives -1.
    EXPECT_EQ(DialogBox(4242, hWnd, OptionsProc), -1);
}

std::vector<std::string> comboTexts;
std::vector<int> comboFinds;

intptr_t EnginesProc(HWND hDlg, unsigned message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return 0;
    // Mixed case and the characters &, @ and / check sorting that ignores case and names shown
    // literally.
    const char* names[] = {"zeta", "Alpha", "beta/two", "A&B_C", "@home", "alpha"};
    for (const char* name : names) {
        // The list is sorted, so item data is set at the index the add returns.
        int at = ComboAddString(hDlg, IDC_FIRST_ENGINE, name);
        ComboSetItemData(hDlg, IDC_FIRST_ENGINE, at, (std::string(name) + ".dll").c_str());
        ComboAddString(hDlg, IDC_SECOND_ENGINE, name);
    }
    comboTexts.clear();
    for (int i = 0; i < ComboGetCount(hDlg, IDC_FIRST_ENGINE); ++i)
        comboTexts.push_back(ComboGetText(hDlg, IDC_FIRST_ENGINE, i) + "|" +
                             ComboGetItemData(hDlg, IDC_FIRST_ENGINE, i));
    // The expected values are -1, 2, 3, 2, 0 and -1. Nothing is selected at first. "ALPHA" first
    // matches Alpha at 2. Searching after 2 finds alpha at 3. Searching after 3 wraps to 2, and
    // after 0 wraps back to 0. "alph" matches nothing, because the match must be exact.
    comboFinds = {
        ComboGetCurSel(hDlg, IDC_FIRST_ENGINE),
        ComboFindStringExact(hDlg, IDC_FIRST_ENGINE, -1, "ALPHA"),
        ComboFindStringExact(hDlg, IDC_FIRST_ENGINE, 2, "alpha"),
        ComboFindStringExact(hDlg, IDC_FIRST_ENGINE, 3, "ALPHA"),
        ComboFindStringExact(hDlg, IDC_FIRST_ENGINE, 0, "@HOME"),
        ComboFindStringExact(hDlg, IDC_FIRST_ENGINE, -1, "alph"),
    };
    char buffer[256];
    // Nothing is selected yet, so the text is empty.
    GetDlgItemText(hDlg, IDC_SECOND_ENGINE, buffer, sizeof buffer);
    comboTexts.push_back(std::string("selected:") + buffer);
    ComboSetCurSel(hDlg, IDC_SECOND_ENGINE, 3);
    comboFinds.push_back(ComboGetCurSel(hDlg, IDC_SECOND_ENGINE));
    GetDlgItemText(hDlg, IDC_SECOND_ENGINE, buffer, sizeof buffer);
    comboTexts.push_back(std::string("selected:") + buffer);
    // "aaa" sorts after "@home" at index 1, which moves the selection from 3 to 4.
    ComboAddString(hDlg, IDC_SECOND_ENGINE, "aaa");  // inserted before: the selection follows its entry
    comboFinds.push_back(ComboGetCurSel(hDlg, IDC_SECOND_ENGINE));
    EndDialog(hDlg, IDOK);
    return 1;
}

TEST_F(WindowTest, DropDownListsSortIgnoringCaseKeepDataAndShowNamesLiterally) {
    EXPECT_EQ(DialogBox(IDD_SELECT_ENGINES, hWnd, EnginesProc), (intptr_t)IDOK);
    // The order ignores case: '@' sorts before letters, and "a&b_c" before "alpha" because '&'
    // precedes 'l'. Equal names keep their insertion order, so Alpha comes before alpha.
    EXPECT_EQ(comboTexts, (std::vector<std::string>{"@home|@home.dll", "A&B_C|A&B_C.dll", "Alpha|Alpha.dll",
                                                    "alpha|alpha.dll", "beta/two|beta/two.dll", "zeta|zeta.dll",
                                                    "selected:", "selected:alpha"}));
    EXPECT_EQ(comboFinds, (std::vector<int>{-1, 2, 3, 2, 0, -1, 3, 4}));
}

intptr_t AboutProc(HWND hDlg, unsigned message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(hDlg, 3, 50);
        return 1;
    case WM_TIMER:
        KillTimer(hDlg, 3);
        // Return presses the default button, which arrives as WM_COMMAND with IDOK.
        xev::SendKeyTo(GetNativeWindow(hDlg), "Return");
        return 1;
    case WM_COMMAND:
        // Whichever command arrives becomes the result of DialogBox.
        EndDialog(hDlg, LOWORD(wParam));
        return 1;
    }
    return 0;
}

TEST_F(WindowTest, AboutDialogClosesWithEnter) {
    // Templates are looked up by id, and the title comes from the template.
    const DialogTemplate* about = FindDialogTemplate(IDD_ABOUT);
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(about->title, "About");
    EXPECT_EQ(DialogBox(IDD_ABOUT, hWnd, AboutProc), (intptr_t)IDOK);
}

}  // namespace
