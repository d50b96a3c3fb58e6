// Pieces of the window system shared between its own sources. Includes FLTK
// and Xlib; never included by users of the layer.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "window.h"

namespace plat {

class ClientArea;
class MenuBarWidget;

struct ComboEntry {
    std::string text;   // as given
    std::string label;  // escaped for FLTK's menu drawing
    std::string data;
};

struct ControlRecord {
    ControlKind kind;
    Fl_Widget* widget;
    std::vector<ComboEntry> entries;       // CTRL_COMBO
    std::vector<Fl_Menu_Item> menuItems;   // CTRL_COMBO: built from entries
};

struct WindowObject {
    enum Kind { kTopLevel, kDialog } kind = kTopLevel;
    WindowProc proc = nullptr;
    DialogProc dialogProc = nullptr;
    Fl_Window* widget = nullptr;
    ClientArea* client = nullptr;
    MenuBarWidget* bar = nullptr;
    HMENU menu = nullptr;
    HBRUSH background = nullptr;
    std::string title;

    // The persistent drawing surface of the client area.
    Fl_Offscreen surface = 0;
    int surfaceWidth = 0, surfaceHeight = 0;
    bool needsPaint = true;
    bool needsErase = true;
    bool destroyed = false;
    // Client y of the top of the message boxes it owns (SetMessageBoxTop);
    // -1: the default place.
    int boxTop = -1;
    // Shown by ShowWindow and not hidden since (read on any thread).
    std::atomic<bool> onScreen{false};

    // Dialogs.
    bool dialogEnded = false;
    intptr_t dialogResult = 0;
    std::map<int, std::unique_ptr<ControlRecord>> controls;
};

struct BitmapObject {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Fl_Offscreen pixmap = 0;  // made on first use
};

struct BrushObject {
    COLORREF color = 0;
    HBITMAP pattern = nullptr;
};

struct PenObject {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct CursorObject {
    int standard = 0;  // an Fl_Cursor, or 0 for a picture cursor
    std::vector<uint8_t> rgba;
    std::unique_ptr<Fl_RGB_Image> image;
    int hotX = 0, hotY = 0;
};

struct MenuObject {
    struct Item {
        int id;
        std::string text;  // without the shortcut part
    };
    std::deque<std::string> labels;  // storage for the FLTK labels (stable)
    std::vector<Fl_Menu_Item> items;  // the FLTK menu array
    std::vector<Item> commands;
    HWND shownIn = nullptr;
};

struct AccelTableObject {
    std::vector<AccelDef> entries;
};

struct DrawContext {
    enum Kind { kWindow, kMemory } kind = kWindow;
    HWND window = nullptr;
    bool painting = false;  // from BeginPaint
    int originX = 0, originY = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HBITMAP bitmap = nullptr;  // memory contexts
};

// The X drawable a context draws into (0 when it has none).
Fl_Offscreen ContextDrawable(HDC dc, int* width, int* height);
// Makes sure the window has a surface of its client size.
void EnsureSurface(HWND hWnd);
void FreeSurface(HWND hWnd);
void EraseSurface(HWND hWnd);
Fl_Offscreen BitmapPixmap(HBITMAP bitmap);
// The default font of every text the layer draws.
void SelectDefaultFont();
// FLTK label text that draws literally ('&' and '@' doubled).
std::string EscapeLabel(const char* text);

// Drawing into an X drawable with FLTK's functions; restores FLTK's state.
class DrawableScope {
public:
    explicit DrawableScope(Fl_Offscreen drawable);
    ~DrawableScope();
    DrawableScope(const DrawableScope&) = delete;
    DrawableScope& operator=(const DrawableScope&) = delete;

private:
    Window savedWindow_;
    GC savedGc_;
    Fl_Surface_Device* savedSurface_;
};

// The window widget kinds.
class ClientArea : public Fl_Widget {
public:
    ClientArea(HWND owner, int x, int y, int w, int h);
    void draw() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

private:
    HWND owner_;
};

class MenuBarWidget : public Fl_Menu_Bar {
public:
    MenuBarWidget(HWND owner, int x, int y, int w, int h);
    // Keys reach commands through the accelerator table only.
    int handle(int event) override;
    HWND owner() const { return owner_; }

private:
    HWND owner_;
};

// Menu internals used by the window code.
void AttachMenu(HWND hWnd, HMENU menu);
void DispatchMenuPick(HWND hWnd, const Fl_Menu_Item* item);
// Turns the key event being handled into an accelerator command of the
// active table (sent as WM_COMMAND); false when it is none.
bool TranslateKey(HWND hWnd);
// Stops using the table when it is the active one.
void ForgetAccelerators(HACCEL table);
// Delivers the posted messages waiting now (the loops call it after each
// wait, besides the wake-up handler).
void DrainPostedMessages();

// Shared state of the layer (window thread unless noted).
void ForgetWindow(HWND hWnd);  // on destruction: timers, capture, queue
void DropQueuedMessages(HWND hWnd);
void KillWindowTimers(HWND hWnd);
void ApplyCursorTo(Fl_Window* window);
bool ModalLoopShouldEnd();
int PresentBox(HWND owner, const char* text, const char* caption, unsigned flags);
void RegisterLiveWindow(HWND hWnd);
void UnregisterLiveWindow(HWND hWnd);
HWND MainWindowForBoxes();
// Queues a box for the window thread (any thread); false when the window
// is gone.
bool QueueBoxForWindow(HWND hWnd, const char* text, const char* caption, unsigned flags);
// Reads w x h RGB pixels of an X drawable.
std::vector<uint8_t> ReadDrawable(unsigned long drawable, int x, int y, int width, int height);

}  // namespace plat
