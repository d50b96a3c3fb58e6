// Windows, the message loop, posted messages, timers, mouse capture and
// cursors.
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>

#include "platform_internal.h"
#include "window_internal.h"

namespace plat {

namespace {

// Height given to the bar at creation; AttachMenu reads the bar's own height back.
const int kMenuBarHeight = 25;
// Used when CreateWindow gets a width or height of zero or less.
const int kDefaultWidth = 1024;
const int kDefaultHeight = 768;

// Read from any thread. ready is stored after windowThread, so a thread that sees it set also sees
// the window thread's id.
std::atomic<bool> ready{false};
std::atomic<uint32_t> windowThread{0};

// Registering a name again replaces its class.
std::map<std::string, WindowClass> classes;
// Destroyed top-level windows stay allocated, so a stale handle never points
// at freed memory; IsWindow tells them apart.
std::vector<std::unique_ptr<WindowObject>> allWindows;

// quitPosted stops RunMessageLoop, ProcessMessages and DrainPostedMessages. RunMessageLoop clears
// it when it returns.
bool quitPosted = false;
int quitCode = 0;

// The one active accelerator table and the window it is bound to; a null window means any window.
HACCEL activeAccelerators = nullptr;
HWND acceleratorWindow = nullptr;

// Cleared when that window is forgotten.
HWND captureWindow = nullptr;

// ---- The posted-message queue (any thread) ----
struct QueuedBox {
    std::string text;
    std::string caption;
    unsigned flags;
};
// A posted message, or a message box when box is set; message and parameters are then unused.
struct Posted {
    HWND window;
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    std::unique_ptr<QueuedBox> box;
};
// queueMutex guards queue, wakeRequested, liveWindows and coalescedMessages, which worker threads
// reach.
std::mutex queueMutex;
std::deque<Posted> queue;
// True while a wake-up for the queue is outstanding, so a burst of posts asks for one wake-up, not
// one per message.
bool wakeRequested = false;
std::set<HWND> liveWindows;
// Message numbers whose exact duplicates are dropped when posted while one is still waiting.
std::set<unsigned> coalescedMessages;

void DrainOne(void*);

// Asks the window thread to deliver one message. Called with the queue mutex
// not held. Should FLTK's ring of wake-up handlers be full, a plain wake-up
// still ends the loop's wait, and the loops deliver what is queued.
void RequestWake() {
    if (Fl::awake(DrainOne, nullptr) < 0) Fl::awake();
}

// When the queue empties, wakeRequested is cleared, so the next Enqueue asks for a fresh wake-up.
bool PopPosted(Posted* out, bool* more) {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (queue.empty()) {
        wakeRequested = false;
        return false;
    }
    *out = std::move(queue.front());
    queue.pop_front();
    *more = !queue.empty();
    if (!*more) wakeRequested = false;
    return true;
}

// Runs on the window thread. A box whose window has died goes to stderr rather than being dropped.
void Deliver(Posted& posted) {
    if (posted.box) {
        if (IsWindow(posted.window))
            PresentBox(posted.window, posted.box->text.c_str(), posted.box->caption.c_str(), posted.box->flags);
        else
            StderrMessageBox(posted.box->text.c_str(), posted.box->caption.c_str(), posted.box->flags);
        return;
    }
    // A message for a window destroyed while it was queued is discarded.
    if (IsWindow(posted.window)) SendMessage(posted.window, posted.message, posted.wParam, posted.lParam);
}

// The wake-up handler: delivers one message and, when more wait, asks for
// the next wake-up before delivering, so a modal loop entered while handling
// this message goes on delivering the rest.
void DrainOne(void*) {
    Posted posted;
    bool more = false;
    if (!PopPosted(&posted, &more)) return;
    if (more) RequestWake();
    Deliver(posted);
}

// Returns false only for a window that is not live; a coalesced duplicate counts as posted. Two
// posts of a coalesced message with the same window, wParam and lParam leave one entry, while a
// different lParam leaves two.
bool Enqueue(Posted&& posted) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!liveWindows.count(posted.window)) return false;
        if (!posted.box && coalescedMessages.count(posted.message)) {
            for (const Posted& waiting : queue)
                if (!waiting.box && waiting.window == posted.window && waiting.message == posted.message &&
                    waiting.wParam == posted.wParam && waiting.lParam == posted.lParam)
                    return true;
        }
        queue.push_back(std::move(posted));
        if (!wakeRequested) {
            wakeRequested = true;
            wake = true;
        }
    }
    // RequestWake is called after the lock is released, as its comment requires.
    if (wake) RequestWake();
    return true;
}

// ---- Timers ----
struct TimerRecord {
    HWND window;
    uintptr_t id;
    double seconds;
};
// Each record keeps a fixed address, which FLTK holds as timeout data.
std::vector<std::unique_ptr<TimerRecord>> timers;

void TimerFired(void* data) {
    TimerRecord* timer = static_cast<TimerRecord*>(data);
    // Re-armed before the message is handled: a handler that calls SetTimer
    // or KillTimer replaces or removes this arming.
    Fl::add_timeout(timer->seconds, TimerFired, timer);
    // WM_TIMER is sent directly, with the timer id as wParam.
    SendMessage(timer->window, WM_TIMER, timer->id, 0);
}

TimerRecord* FindTimer(HWND hWnd, uintptr_t id) {
    for (auto& timer : timers)
        if (timer->window == hWnd && timer->id == id) return timer.get();
    return nullptr;
}

// ---- Cursors ----
CursorObject arrowCursor;
CursorObject waitCursor;
// The arrow until SetCursor changes it; never null.
HCURSOR currentCursor = &arrowCursor;

// ---- The top-level window widget ----
class TopLevelWidget : public Fl_Window {
public:
    TopLevelWidget(HWND owner, int w, int h, const char* title) : Fl_Window(w, h), owner_(owner) {
        copy_label(title);
        // FLTK runs this callback when the user closes the window.
        callback(OnClose, owner);
    }
    int handle(int event) override {
        // Keys go to the accelerator table first, and a match consumes the event.
        if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && TranslateKey(owner_)) return 1;
        return Fl_Window::handle(event);
    }

private:
    static void OnClose(Fl_Widget*, void* data) {
        // FLTK closes a window on Escape; a Windows window does not.
        if ((Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) && Fl::event_key() == FL_Escape) return;
        HWND hWnd = static_cast<HWND>(data);
        // Closing becomes WM_CLOSE, so the window procedure decides; DefWindowProc destroys the
        // window.
        if (IsWindow(hWnd)) SendMessage(hWnd, WM_CLOSE, 0, 0);
    }
    HWND owner_;
};

// Maps the current FLTK key to a virtual-key code. Letters become uppercase ('s' to 'S'), digits
// stay, four named keys map over, and FL_F + 9 gives VK_F1 + 8. Any other key gives 0, which
// TranslateKey ignores.
uint16_t VirtualKeyOfEvent() {
    int key = Fl::event_key();
    if (key >= 'a' && key <= 'z') return (uint16_t)(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return (uint16_t)key;
    if (key == FL_End) return VK_END;
    if (key == FL_Home) return VK_HOME;
    if (key == FL_Insert) return VK_INSERT;
    if (key == FL_Delete) return VK_DELETE;
    if (key > FL_F && key <= FL_F + 12) return (uint16_t)(VK_F1 + (key - FL_F - 1));
    return 0;
}

}  // namespace

// ---- Initialisation ---------------------------------------------------------

bool InitWindowSystem(std::string* error) {
    // Calling again after success does nothing.
    if (ready.load()) return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (error) {
            const char* name = getenv("DISPLAY");
            *error = name && *name ? std::string("cannot open the display \"") + name + "\""
                                   : std::string("no display: DISPLAY is not set");
        }
        return false;
    }
    fl_open_display(display);
    Fl::visual(FL_RGB);
    // Anything but a true-colour visual fails the start.
    if (!fl_visual || fl_visual->c_class != TrueColor) {
        if (error) *error = "the display offers no true-colour visual";
        return false;
    }
    // Worker threads wake the window thread through Fl::awake, which needs
    // FLTK's lock taken once by the window thread.
    Fl::lock();
    // FLTK creates the mutex of its awake-handler ring on the first call that
    // uses the ring, without a guard: two worker threads posting their first
    // messages at once would race on it. The window thread uses the ring
    // once here (the ring is empty), before any worker can post.
    Fl_Awake_Handler pending = nullptr;
    void* pendingData = nullptr;
    Fl::get_awake_handler_(pending, pendingData);
    // The two shared cursors use FLTK's standard shapes rather than images.
    arrowCursor.standard = FL_CURSOR_DEFAULT;
    waitCursor.standard = FL_CURSOR_WAIT;
    windowThread.store(CurrentThreadId());
    // Stored last, so no other call proceeds until everything above is set.
    ready.store(true);
    return true;
}

bool WindowSystemReady() { return ready.load(); }

// False before initialisation.
bool IsWindowThread() { return ready.load() && CurrentThreadId() == windowThread.load(); }

void SelectDefaultFont() { fl_font(FL_HELVETICA, 14); }

// Doubles '&' and '@', which FLTK labels treat as markers, so "Save & load" shows as typed. A null
// text gives "".
std::string EscapeLabel(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '&' || *p == '@') out += *p;
        out += *p;
    }
    return out;
}

// ---- Classes and windows ----------------------------------------------------

bool RegisterClass(const WindowClass& windowClass) {
    // A class needs a name and a procedure; the whole struct is copied.
    if (!windowClass.name || !windowClass.proc) return false;
    classes[windowClass.name] = windowClass;
    return true;
}

// liveWindows is what IsWindow, SendMessage and Enqueue check.
void RegisterLiveWindow(HWND hWnd) {
    std::lock_guard<std::mutex> lock(queueMutex);
    liveWindows.insert(hWnd);
}

void UnregisterLiveWindow(HWND hWnd) {
    std::lock_guard<std::mutex> lock(queueMutex);
    liveWindows.erase(hWnd);
}

// Among several shown windows, the first in the set's pointer order wins.
HWND MainWindowForBoxes() {
    // A top-level window on the screen first: one never shown (a helper
    // window of a test, say) is no place for a box to stand over.
    std::lock_guard<std::mutex> lock(queueMutex);
    HWND hidden = nullptr;
    for (HWND hWnd : liveWindows) {
        if (hWnd->kind != WindowObject::kTopLevel) continue;
        if (hWnd->onScreen.load()) return hWnd;
        if (!hidden) hidden = hWnd;
    }
    return hidden;
}

// Fails before initialisation or for an unregistered class. Builds the bar and client, attaches
// the class menu and registers the handle before sending WM_CREATE. A reply of -1 destroys the
// window and returns null.
HWND CreateWindow(const char* className, const char* title, int width, int height) {
    if (!ready.load() || !className) return nullptr;
    auto found = classes.find(className);
    if (found == classes.end()) return nullptr;
    const WindowClass& windowClass = found->second;
    if (width <= 0) width = kDefaultWidth;
    if (height <= 0) height = kDefaultHeight;

    allWindows.push_back(std::make_unique<WindowObject>());
    HWND hWnd = allWindows.back().get();
    hWnd->kind = WindowObject::kTopLevel;
    hWnd->proc = windowClass.proc;
    hWnd->background = windowClass.background;
    hWnd->title = title ? title : "";

    TopLevelWidget* widget = new TopLevelWidget(hWnd, width, height, hWnd->title.c_str());
    // The window draws no background; the client copies the off-screen surface.
    widget->box(FL_NO_BOX);
    widget->begin();
    hWnd->bar = new MenuBarWidget(hWnd, 0, 0, width, kMenuBarHeight);
    hWnd->client = new ClientArea(hWnd, 0, kMenuBarHeight, width, height - kMenuBarHeight);
    widget->end();
    // On resize only the client grows; the bar keeps its height.
    widget->resizable(hWnd->client);
    hWnd->widget = widget;
    AttachMenu(hWnd, windowClass.menu);
    // Registered before WM_CREATE, because SendMessage drops messages to unregistered handles.
    RegisterLiveWindow(hWnd);
    EnsureSurface(hWnd);

    if (SendMessage(hWnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    return hWnd;
}

void ShowWindow(HWND hWnd, int command) {
    if (!IsWindow(hWnd)) return;
    Fl_Window* widget = hWnd->widget;
    // Every command but SW_HIDE counts as on screen.
    hWnd->onScreen.store(command != SW_HIDE);
    if (command == SW_HIDE) {
        widget->hide();
        return;
    }
    if (command == SW_SHOWMAXIMIZED) {
        int x, y, w, h;
        // Maximising fills the screen's work area.
        Fl::screen_work_area(x, y, w, h);
        widget->resize(x, y, w, h);
    }
    widget->show();
    // The cursor is applied after show(), since ApplyCursorTo skips windows not yet shown.
    ApplyCursorTo(widget);
}

void UpdateWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return;
    // Fl::flush draws all pending damage, not just this window's.
    Fl::flush();
}

bool IsWindow(HWND hWnd) {
    if (!hWnd) return false;
    std::lock_guard<std::mutex> lock(queueMutex);
    // A destroyed handle stays allocated but is marked, and is dropped from liveWindows.
    return liveWindows.count(hWnd) && !hWnd->destroyed;
}

// Clears everything bound to the window: timers, capture, accelerators and its queued messages.
// Queued boxes go to stderr.
void ForgetWindow(HWND hWnd) {
    KillWindowTimers(hWnd);
    if (captureWindow == hWnd) captureWindow = nullptr;
    if (acceleratorWindow == hWnd) {
        acceleratorWindow = nullptr;
        activeAccelerators = nullptr;
    }
    UnregisterLiveWindow(hWnd);
    DropQueuedMessages(hWnd);
}

bool DestroyWindow(HWND hWnd) {
    if (!IsWindow(hWnd) || hWnd->kind != WindowObject::kTopLevel) return false;
    // WM_DESTROY is sent while the window is still live, so its procedure still receives it.
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    hWnd->destroyed = true;
    hWnd->onScreen.store(false);
    ForgetWindow(hWnd);
    if (hWnd->menu) hWnd->menu->shownIn = nullptr;
    hWnd->menu = nullptr;
    FreeSurface(hWnd);
    hWnd->widget->hide();
    // Fl::delete_widget defers deletion to a later event-loop pass, so a callback of this widget
    // still on the stack can return.
    Fl::delete_widget(hWnd->widget);
    hWnd->widget = nullptr;
    hWnd->client = nullptr;
    hWnd->bar = nullptr;
    return true;
}

// WM_CLOSE destroys, WM_PAINT just begins and ends a paint, and every message returns 0.
LRESULT DefWindowProc(HWND hWnd, unsigned message, WPARAM, LPARAM) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT: {
        HDC dc = BeginPaint(hWnd);
        EndPaint(hWnd, dc);
        return 0;
    }
    default:
        return 0;
    }
}

// Calls the procedure directly on the caller's thread. A null or unregistered handle gives 0, and
// dialogs go to dialogProc.
LRESULT SendMessage(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam) {
    if (!hWnd) return 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!liveWindows.count(hWnd)) return 0;
    }
    if (hWnd->kind == WindowObject::kDialog) {
        return hWnd->dialogProc ? hWnd->dialogProc(hWnd, message, wParam, lParam) : 0;
    }
    return hWnd->proc(hWnd, message, wParam, lParam);
}

void SetWindowText(HWND hWnd, const char* text) {
    if (!IsWindow(hWnd)) return;
    hWnd->title = text ? text : "";
    // copy_label gives FLTK its own copy of the text.
    hWnd->widget->copy_label(hWnd->title.c_str());
}

void GetClientRect(HWND hWnd, RECT* rect) {
    if (!rect) return;
    *rect = {0, 0, 0, 0};
    if (!IsWindow(hWnd) || !hWnd->client) return;
    rect->right = hWnd->client->w();
    rect->bottom = hWnd->client->h();
}

unsigned long GetNativeWindow(HWND hWnd) {
    // 0 until the window is shown.
    if (!IsWindow(hWnd) || !hWnd->widget || !hWnd->widget->shown()) return 0;
    return fl_xid(hWnd->widget);
}

bool GetClientOrigin(HWND hWnd, int* x, int* y) {
    if (!IsWindow(hWnd) || !hWnd->client) return false;
    if (x) *x = hWnd->client->x();
    if (y) *y = hWnd->client->y();
    return true;
}

// The rectangle is ignored and the whole client is repainted; needsPaint makes the next draw send
// WM_PAINT.
void InvalidateRect(HWND hWnd, const RECT*, bool erase) {
    if (!IsWindow(hWnd) || !hWnd->client) return;
    hWnd->needsPaint = true;
    if (erase) hWnd->needsErase = true;
    hWnd->client->damage(FL_DAMAGE_ALL);
}

// ---- Posted messages and the loop -------------------------------------------

bool PostMessage(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam) {
    // Callable from any thread. Returns false before initialisation, for null, or for a window
    // that is not live.
    if (!hWnd || !ready.load()) return false;
    return Enqueue(Posted{hWnd, message, wParam, lParam, nullptr});
}

bool QueueBoxForWindow(HWND hWnd, const char* text, const char* caption, unsigned flags) {
    // Text and caption are copied, so the caller's strings may go at once.
    auto box = std::make_unique<QueuedBox>(QueuedBox{text, caption, flags});
    return Enqueue(Posted{hWnd, 0, 0, 0, std::move(box)});
}

void CoalescePostedMessage(unsigned message) {
    std::lock_guard<std::mutex> lock(queueMutex);
    // Affects only posts made after this call.
    coalescedMessages.insert(message);
}

void DropQueuedMessages(HWND hWnd) {
    std::vector<std::unique_ptr<QueuedBox>> boxes;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->window == hWnd) {
                if (it->box) boxes.push_back(std::move(it->box));
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A box that can no longer be shown is not lost.
    for (auto& box : boxes) StderrMessageBox(box->text.c_str(), box->caption.c_str(), box->flags);
}

// Delivers until the queue is empty or quit is posted. Run after each wait, it delivers what a
// lost wake-up handler left.
void DrainPostedMessages() {
    Posted posted;
    bool more = false;
    while (!quitPosted && PopPosted(&posted, &more)) Deliver(posted);
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
    // Fl::awake ends a wait in progress so the loop sees the flag.
    if (ready.load()) Fl::awake();
}

bool QuitPosted() { return quitPosted; }

bool ModalLoopShouldEnd() { return quitPosted; }

void SetAccelerators(HACCEL accelerators, HWND window) {
    activeAccelerators = accelerators;
    acceleratorWindow = window;
}

void ForgetAccelerators(HACCEL table) {
    // Only the active table is unset.
    if (activeAccelerators == table) SetAccelerators(nullptr, nullptr);
}

// Waits in long slices that end on any event or wake-up. The flag is cleared on return, so a later
// loop can run.
int RunMessageLoop(HACCEL accelerators, HWND accelWindow) {
    SetAccelerators(accelerators, accelWindow);
    while (!quitPosted) {
        Fl::wait(1e6);
        DrainPostedMessages();
    }
    quitPosted = false;
    return quitCode;
}

// Pumps events for up to `seconds`, or until until(arg) holds. Returns true when until succeeded,
// or when time ran out with no until; false on quit or timeout with until. With seconds 0.2 and no
// until, it waits in 0.05 s slices, then returns true.
bool ProcessMessages(double seconds, bool (*until)(void*), void* arg) {
    uint32_t start = GetTickCount();
    for (;;) {
        if (quitPosted) return false;
        if (until && until(arg)) return true;
        // Unsigned subtraction keeps the elapsed time right across a tick-counter wrap.
        double left = seconds - (GetTickCount() - start) / 1000.0;
        if (left <= 0) return until == nullptr;
        Fl::wait(std::min(left, 0.05));
        DrainPostedMessages();
    }
}

bool TranslateKey(HWND hWnd) {
    // A bound table works only for its window; an unbound one works for any window.
    if (!activeAccelerators || (acceleratorWindow && acceleratorWindow != hWnd)) return false;
    uint16_t key = VirtualKeyOfEvent();
    if (!key) return false;
    uint8_t modifiers = 0;
    if (Fl::event_state(FL_SHIFT)) modifiers |= FSHIFT;
    if (Fl::event_state(FL_CTRL)) modifiers |= FCONTROL;
    if (Fl::event_state(FL_ALT)) modifiers |= FALT;
    int command = FindAccelerator(activeAccelerators, key, modifiers);
    if (command < 0) return false;
    // A high word of 1 marks the command as coming from an accelerator.
    SendMessage(hWnd, WM_COMMAND, MAKEWPARAM((unsigned)command, 1), 0);
    return true;
}

// ---- The client area ----------------------------------------------------------

ClientArea::ClientArea(HWND owner, int x, int y, int w, int h) : Fl_Widget(x, y, w, h), owner_(owner) {
    clear_visible_focus();
}

void ClientArea::resize(int x, int y, int w, int h) {
    Fl_Widget::resize(x, y, w, h);
    // Full damage makes draw copy the surface again at the new size.
    damage(FL_DAMAGE_ALL);
}

void ClientArea::draw() {
    HWND hWnd = owner_;
    // Paints on demand, then copies the surface, clipped to the smaller of widget and surface
    // size.
    EnsureSurface(hWnd);
    if (hWnd->needsPaint) {
        hWnd->needsPaint = false;
        SendMessage(hWnd, WM_PAINT, 0, 0);
    }
    if (hWnd->surface && !hWnd->destroyed)
        fl_copy_offscreen(x(), y(), std::min(w(), hWnd->surfaceWidth), std::min(h(), hWnd->surfaceHeight),
                          hWnd->surface, 0, 0);
}

int ClientArea::handle(int event) {
    HWND hWnd = owner_;
    auto send = [&](unsigned message) {
        int x = Fl::event_x() - this->x();
        int y = Fl::event_y() - this->y();
        // MK_LBUTTON is set while the button is held, except in WM_LBUTTONUP.
        WPARAM keys = (message != WM_LBUTTONUP && Fl::event_state(FL_BUTTON1)) ? (WPARAM)MK_LBUTTON : (WPARAM)0;
        // Coordinates are relative to the client and cut to 16 bits. A drag 5 pixels left of the
        // client sends x as 65531.
        SendMessage(hWnd, message, keys, MAKELPARAM((uint16_t)x, (uint16_t)y));
    };
    switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
        return 1;  // so that plain moves arrive too
    case FL_PUSH:
        if (Fl::event_button() == FL_LEFT_MOUSE) send(WM_LBUTTONDOWN);
        return 1;
    case FL_DRAG:
    case FL_MOVE:
        send(WM_MOUSEMOVE);
        return 1;
    case FL_RELEASE:
        if (Fl::event_button() == FL_LEFT_MOUSE) send(WM_LBUTTONUP);
        return 1;
    default:
        return 0;
    }
}

// ---- Timers -------------------------------------------------------------------

bool SetTimer(HWND hWnd, uintptr_t id, unsigned ms) {
    if (!IsWindow(hWnd)) return false;
    // The period is at least 10 ms: a 0 ms timer fires every 0.01 s.
    double seconds = std::max(ms, 10u) / 1000.0;
    TimerRecord* timer = FindTimer(hWnd, id);
    // An existing timer is re-armed with the new period, with no second record.
    if (timer) {
        Fl::remove_timeout(TimerFired, timer);
    } else {
        timers.push_back(std::make_unique<TimerRecord>(TimerRecord{hWnd, id, seconds}));
        timer = timers.back().get();
    }
    timer->seconds = seconds;
    Fl::add_timeout(seconds, TimerFired, timer);
    return true;
}

bool KillTimer(HWND hWnd, uintptr_t id) {
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if ((*it)->window == hWnd && (*it)->id == id) {
            Fl::remove_timeout(TimerFired, it->get());
            // The timeout is removed before the record is freed, since FLTK holds its pointer.
            timers.erase(it);
            return true;
        }
    }
    return false;
}

void KillWindowTimers(HWND hWnd) {
    for (auto it = timers.begin(); it != timers.end();) {
        if ((*it)->window == hWnd) {
            Fl::remove_timeout(TimerFired, it->get());
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Capture and cursors --------------------------------------------------------

HWND SetCapture(HWND hWnd) {
    HWND previous = captureWindow;
    // Passing a dead window clears capture, and the old capture is returned.
    captureWindow = IsWindow(hWnd) ? hWnd : nullptr;
    return previous;
}

bool ReleaseCapture() {
    captureWindow = nullptr;
    return true;
}

HWND GetCapture() { return IsWindow(captureWindow) ? captureWindow : nullptr; }

HCURSOR LoadStandardCursor(int idc) {
    if (idc == IDC_WAIT) return &waitCursor;
    if (idc == IDC_ARROW) return &arrowCursor;
    return nullptr;
}

HCURSOR CreateCursorFromRGBA(int width, int height, const uint8_t* rgba, int hotX, int hotY) {
    if (width <= 0 || height <= 0 || !rgba) return nullptr;
    CursorObject* cursor = new CursorObject;
    // width * height * 4 bytes of RGBA are copied, so the caller's buffer may go.
    cursor->rgba.assign(rgba, rgba + (size_t)width * height * 4);
    cursor->image = std::make_unique<Fl_RGB_Image>(cursor->rgba.data(), width, height, 4);
    // The hot spot is clamped inside the image: x 40 in a 32-wide cursor becomes 31.
    cursor->hotX = std::clamp(hotX, 0, width - 1);
    cursor->hotY = std::clamp(hotY, 0, height - 1);
    return cursor;
}

bool DestroyCursor(HCURSOR cursor) {
    // The shared standard cursors are never deleted.
    if (!cursor || cursor == &arrowCursor || cursor == &waitCursor) return false;
    // The current cursor falls back to the arrow before it is freed.
    if (currentCursor == cursor) SetCursor(&arrowCursor);
    delete cursor;
    return true;
}

void ApplyCursorTo(Fl_Window* window) {
    if (!window || !window->shown()) return;
    // A null current cursor shows as the arrow.
    HCURSOR cursor = currentCursor ? currentCursor : &arrowCursor;
    if (cursor->image)
        window->cursor(cursor->image.get(), cursor->hotX, cursor->hotY);
    else
        window->cursor((Fl_Cursor)cursor->standard);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = currentCursor;
    currentCursor = cursor ? cursor : &arrowCursor;
    std::vector<HWND> windows;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Handles are copied under the lock and used outside it.
        windows.assign(liveWindows.begin(), liveWindows.end());
    }
    for (HWND hWnd : windows)
        if (hWnd->kind == WindowObject::kTopLevel && hWnd->widget) ApplyCursorTo(hWnd->widget);
    // XFlush sends the cursor change to the display at once.
    if (ready.load()) XFlush(fl_display);
    return previous;
}

HCURSOR GetCursor() { return currentCursor; }

}  // namespace plat
