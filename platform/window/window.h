// The window system of the platform layer: a small Windows-style window API
// on FLTK 1.3, so the game host keeps its window procedure and message flow.
//
// Everything here runs on the window thread (the thread that called
// InitWindowSystem) except PostMessage, IsWindowThread and
// WindowMessageBox, which any thread may call.
//
// Drawing model: each window owns a persistent drawing surface (an off-screen
// image of its client area). Every drawing context, in WM_PAINT or outside it
// (GetDC), draws into that surface; the screen receives the finished surface
// in one copy. Like a Windows window, the surface keeps what was drawn until
// it is drawn over: a repaint requested with InvalidateRect(..., false) starts
// from the previous picture, and only an erasing invalidation (or a resize)
// fills it with the class background first.
//
// Client coordinates start below the menu bar, as on Windows.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform.h"

namespace plat {

// ---- Basic types ------------------------------------------------------------

typedef intptr_t LRESULT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef uint32_t COLORREF;  // 0x00BBGGRR as on Windows

struct WindowObject;
typedef WindowObject* HWND;  // a top-level window or a dialog
struct DrawContext;
typedef DrawContext* HDC;
struct BitmapObject;
typedef BitmapObject* HBITMAP;
struct BrushObject;
typedef BrushObject* HBRUSH;
struct PenObject;
typedef PenObject* HPEN;
struct CursorObject;
typedef CursorObject* HCURSOR;
struct MenuObject;
typedef MenuObject* HMENU;
struct AccelTableObject;
typedef AccelTableObject* HACCEL;

struct RECT {
    int left, top, right, bottom;
};

constexpr COLORREF RGB(int r, int g, int b) {
    return (COLORREF)((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr unsigned LOWORD(uintptr_t v) { return (unsigned)(v & 0xFFFF); }
constexpr unsigned HIWORD(uintptr_t v) { return (unsigned)((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return (WPARAM)((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) { return (LPARAM)((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
// A mouse position from lParam, as signed client coordinates (negative when
// the mouse is captured and left the window to the left or above).
constexpr int GET_X_LPARAM(LPARAM l) { return (int)(int16_t)(uint16_t)LOWORD((uintptr_t)l); }
constexpr int GET_Y_LPARAM(LPARAM l) { return (int)(int16_t)(uint16_t)HIWORD((uintptr_t)l); }

// ---- Messages ---------------------------------------------------------------

enum : unsigned {
    WM_CREATE = 0x0001,      // sent by CreateWindow before it returns; -1 refuses
    WM_DESTROY = 0x0002,     // sent by DestroyWindow
    WM_PAINT = 0x000F,       // the window needs painting: BeginPaint/EndPaint
    WM_CLOSE = 0x0010,       // close box; DefWindowProc destroys the window
    WM_INITDIALOG = 0x0110,  // dialogs: lParam is DialogBox's initParam
    WM_COMMAND = 0x0111,     // LOWORD(wParam) the id, HIWORD 0 menu/button, 1 accelerator
    WM_TIMER = 0x0113,       // wParam the timer id
    WM_MOUSEMOVE = 0x0200,   // lParam MAKELPARAM(x, y) in client coordinates
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_USER = 0x0400,
};
enum : WPARAM { MK_LBUTTON = 0x0001 };

typedef LRESULT (*WindowProc)(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam);
typedef intptr_t (*DialogProc)(HWND hDlg, unsigned message, WPARAM wParam, LPARAM lParam);

// ---- The window system and the message loop ---------------------------------

// Opens the display and makes the calling thread the window thread (FLTK is
// locked once here, so worker threads can wake it). False, with the reason in
// *error, when no display can be opened; nothing else may be called then.
bool InitWindowSystem(std::string* error);
bool WindowSystemReady();
// True on the thread that called InitWindowSystem. Any thread.
bool IsWindowThread();

struct WindowClass {
    const char* name;
    WindowProc proc;
    HBRUSH background;  // fills the client area on erasing repaints; null: white
    HMENU menu;         // the menu bar of new windows; may be null
};
bool RegisterClass(const WindowClass& windowClass);

enum : int { CW_USEDEFAULT = -1 };
// Creates a top-level window of a registered class (hidden until ShowWindow)
// and sends it WM_CREATE before returning. Null when the class is unknown or
// WM_CREATE returned -1.
HWND CreateWindow(const char* className, const char* title, int width = CW_USEDEFAULT, int height = CW_USEDEFAULT);

enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5 };
// SW_SHOWMAXIMIZED sizes the window to the screen's work area.
void ShowWindow(HWND hWnd, int command);
// Paints and shows everything that is due now.
void UpdateWindow(HWND hWnd);
// Sends WM_DESTROY, then removes the window with its timers; posted messages
// still queued for it are dropped (boxes queued for it go to standard error).
bool DestroyWindow(HWND hWnd);
bool IsWindow(HWND hWnd);
LRESULT DefWindowProc(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once. Window thread only.
LRESULT SendMessage(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam);
// Queues a message for the window thread. Any thread; never blocks for long.
// False when the window does not exist. Messages are delivered in order, in
// the main loop and in every modal loop (dialogs, message boxes, menus).
bool PostMessage(HWND hWnd, unsigned message, WPARAM wParam, LPARAM lParam);
// Posts of this message id that find an identical message (same window,
// wParam and lParam) still waiting are absorbed by it, so a flood of reports
// keeps at most one of each in the queue and never delays other messages.
void CoalescePostedMessage(unsigned message);
// Ends RunMessageLoop (and any modal loop) with this exit code.
void PostQuitMessage(int exitCode);
// Makes the table active: key presses in `window` (or in any top-level
// window when it is null) that match it become WM_COMMAND with HIWORD(wParam)
// = 1, whichever menu bar the window shows. Null table: none.
void SetAccelerators(HACCEL accelerators, HWND window);
// Runs until PostQuitMessage, with the accelerator table active; returns the
// quit code (and consumes the quit, as GetMessage does with WM_QUIT).
int RunMessageLoop(HACCEL accelerators, HWND accelWindow);
// Runs the loop for at most `seconds`, returning early when the quit message
// was posted or `until` (when given) returns true. For tests and waits.
bool ProcessMessages(double seconds, bool (*until)(void*) = nullptr, void* arg = nullptr);
bool QuitPosted();
void SetWindowText(HWND hWnd, const char* text);
void GetClientRect(HWND hWnd, RECT* rect);
// The X window id of a shown window (for tests and tools such as xdotool),
// 0 when it has none; and where the client area's (0, 0) lies in it.
unsigned long GetNativeWindow(HWND hWnd);
bool GetClientOrigin(HWND hWnd, int* x, int* y);

// Marks the whole client area for repainting (WM_PAINT at the next loop
// turn). erase: fill it with the class background first.
void InvalidateRect(HWND hWnd, const RECT* ignored, bool erase);

// ---- Timers -----------------------------------------------------------------

// Starts or re-arms timer `id`: WM_TIMER every `ms` milliseconds (at least 10)
// until KillTimer. Calling it again, also from the WM_TIMER handler, replaces
// the period.
bool SetTimer(HWND hWnd, uintptr_t id, unsigned ms);
bool KillTimer(HWND hWnd, uintptr_t id);

// ---- Mouse capture and cursors ----------------------------------------------

// While a window holds the capture it receives the mouse moves and the button
// release even outside itself.
HWND SetCapture(HWND hWnd);
bool ReleaseCapture();
HWND GetCapture();

enum : int { IDC_ARROW = 32512, IDC_WAIT = 32514 };
HCURSOR LoadStandardCursor(int idc);
// A cursor from a w x h RGBA picture (alpha 0 transparent) with its hot spot.
HCURSOR CreateCursorFromRGBA(int width, int height, const uint8_t* rgba, int hotX, int hotY);
// Frees a cursor made by CreateCursorFromRGBA (the arrow replaces it when it
// is shown); standard cursors stay.
bool DestroyCursor(HCURSOR cursor);
// Shows the cursor over every top-level window; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// ---- Drawing ----------------------------------------------------------------

HDC BeginPaint(HWND hWnd);  // erases first when the invalidation asked for it
void EndPaint(HWND hWnd, HDC dc);
HDC GetDC(HWND hWnd);            // a context outside WM_PAINT
int ReleaseDC(HWND hWnd, HDC dc);  // the drawing reaches the screen in one copy
// A context that draws into (and copies from) the bitmap selected into it.
HDC CreateCompatibleDC(HDC reference);
bool DeleteDC(HDC dc);

// Logical (0, 0) is at device (x, y); applies to every drawing call.
void SetViewportOrgEx(HDC dc, int x, int y, void* previousIgnored = nullptr);
COLORREF SetTextColor(HDC dc, COLORREF color);  // default black
COLORREF SetBkColor(HDC dc, COLORREF color);    // default white
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// OPAQUE (the default, as on Windows) fills the text cell with the
// background colour before drawing the text.
int SetBkMode(HDC dc, int mode);
// Draws `length` bytes of text (-1: up to the NUL) literally; (x, y) is the
// top left of the text cell. The font is the window's readable default font.
bool TextOut(HDC dc, int x, int y, const char* text, int length = -1);
int TextWidth(HDC dc, const char* text);
int TextHeight(HDC dc);
// Fills [left, right) x [top, bottom) with the brush; pattern brushes are
// tiled from device (0, 0) of the window, whatever the viewport origin.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Fills [left, right) x [top, bottom) with the selected brush and outlines
// it with the selected pen, inside the rectangle.
bool Rectangle(HDC dc, int left, int top, int right, int bottom);

enum : uint32_t { SRCCOPY = 0x00CC0020, SRCAND = 0x008800C6, SRCPAINT = 0x00EE0086 };
// Copies a w x h block from the source context (its selected bitmap, or its
// window surface) combining it with the destination: copy, AND or OR. Parts
// of the source rectangle outside the source leave the destination as it is.
bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, uint32_t rop);

HBRUSH CreateSolidBrush(COLORREF color);
// A brush that tiles the bitmap (which must outlive the brush).
HBRUSH CreatePatternBrush(HBITMAP bitmap);
enum : int { PS_SOLID = 0, PS_INSIDEFRAME = 6 };
// Pens draw rectangle outlines inside the frame (both styles).
HPEN CreatePen(int style, int width, COLORREF color);
// A bitmap from w x h RGB bytes, rows top down.
HBITMAP CreateBitmapFromRGB(int width, int height, const uint8_t* rgb);
void GetBitmapSize(HBITMAP bitmap, int* width, int* height);
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
bool DeleteObject(HPEN pen);
bool DeleteObject(HBRUSH brush);
bool DeleteObject(HBITMAP bitmap);

// The client area as the screen shows it: w x h RGB bytes, rows top down.
// Empty when the window is not shown. For tests and screenshots.
std::vector<uint8_t> ReadClientPixels(HWND hWnd, int x, int y, int width, int height);
// The window's drawing surface (what was drawn, whether shown or not).
std::vector<uint8_t> ReadSurfacePixels(HWND hWnd, int x, int y, int width, int height);
// Writes the client area as shown to a binary PPM file (P6).
bool SaveClientImage(HWND hWnd, const char* path);

// ---- Menus and accelerators --------------------------------------------------

enum MenuItemKind : int {
    MENU_POPUP,      // starts a pull-down titled `text`
    MENU_ITEM,       // a command `id`; text may end in "\t<key>" (e.g. "\tCtrl+S")
    MENU_SEPARATOR,
    MENU_END_POPUP,  // ends the pull-down
    MENU_END,        // ends the table
};
enum : unsigned {
    MF_UNCHECKED = 0x0,
    MF_CHECKED = 0x8,     // with MENU_ITEM: starts checked
    MF_CHECKABLE = 0x1000,  // with MENU_ITEM: shows a check box (checked or not)
};
struct MenuItemDef {
    MenuItemKind kind;
    const char* text;
    int id;
    unsigned flags;
};
// A menu bar from a table; the menu keeps its check marks while another bar
// is shown.
HMENU CreateMenuFromTable(const MenuItemDef* items);
// Frees a menu (taking it off the window that shows it). A menu stays until
// then, also after its window is destroyed; a window class's menu must
// outlive the windows of the class.
bool DestroyMenu(HMENU menu);
// Shows the menu as the window's bar (replacing the one shown).
bool SetMenu(HWND hWnd, HMENU menu);
HMENU GetMenu(HWND hWnd);
// Sets the check mark of item `id`; returns the previous state (MF_CHECKED or
// MF_UNCHECKED), or -1 when the menu has no such item. Menus never toggle by
// themselves: a picked item only sends WM_COMMAND.
int CheckMenuItem(HMENU menu, int id, unsigned state);
// MF_CHECKED, MF_UNCHECKED, or -1 for no such item.
int GetMenuItemState(HMENU menu, int id);
// The item's text without the shortcut part, or empty.
std::string GetMenuItemText(HMENU menu, int id);
// Picks an item as the user would (sends WM_COMMAND to the window showing the
// menu). False when the menu is not shown or has no such item.
bool PickMenuItem(HWND hWnd, int id);

// Virtual keys used by the tables.
enum : uint16_t {
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F9 = 0x78,
    VK_F12 = 0x7B,
};
enum : uint8_t { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
struct AccelDef {
    uint8_t fVirt;  // FVIRTKEY plus the modifiers that must be held (exactly)
    uint16_t key;   // a virtual key: VK_* or an upper-case letter or digit (as on
                    // Windows, lower-case codes are other keys: 'x' is VK_F9)
    uint16_t cmd;
};
HACCEL CreateAcceleratorTable(const AccelDef* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// The command of a key press, or -1: `key` a virtual key, modifiers FSHIFT,
// FCONTROL and FALT as held.
int FindAccelerator(HACCEL table, uint16_t key, uint8_t modifiers);

// ---- Dialogs ----------------------------------------------------------------

enum ControlKind : int {
    CTRL_STATIC,    // a text line, drawn literally
    CTRL_PICTURE,   // text names nothing; the picture is `bitmap`
    CTRL_EDIT,      // a one-line text field
    CTRL_CHECKBOX,  // text is its label
    CTRL_COMBO,     // a drop-down list, sorted case-insensitively, not editable
    CTRL_BUTTON,    // text is its label; id IDOK is the default (Enter)
};
enum : int { IDC_STATIC = -1 };
struct DialogControl {
    ControlKind kind;
    int id;
    const char* text;
    int x, y, width, height;
    HBITMAP bitmap;  // CTRL_PICTURE only
};
struct DialogTemplate {
    const char* title;
    int width, height;
    const DialogControl* controls;
    int count;
};
// Runs a modal dialog owned by `owner`: WM_INITDIALOG first, then WM_COMMAND
// for the buttons (the close box and Escape send IDCANCEL); returns the value
// given to EndDialog (IDCANCEL when the quit message ends it).
intptr_t DialogBox(const DialogTemplate* dialog, HWND owner, DialogProc proc, LPARAM initParam = 0);
bool EndDialog(HWND hDlg, intptr_t result);
// The dialog that runs now (innermost), or null.
HWND GetActiveDialog();
bool SetDlgItemText(HWND hDlg, int id, const char* text);
// Copies at most size - 1 characters and a NUL; returns the number copied.
unsigned GetDlgItemText(HWND hDlg, int id, char* buffer, int size);
enum : unsigned { BST_UNCHECKED = 0, BST_CHECKED = 1 };
bool CheckDlgButton(HWND hDlg, int id, unsigned state);
unsigned IsDlgButtonChecked(HWND hDlg, int id);
// Presses a button as the user would (sends its WM_COMMAND).
bool ClickDlgButton(HWND hDlg, int id);

// Drop-down lists (CTRL_COMBO). Indexes start at 0; -1 (CB_ERR) is none.
enum : int { CB_ERR = -1 };
int ComboAddString(HWND hDlg, int id, const char* text);  // the new entry's index
bool ComboSetItemData(HWND hDlg, int id, int index, const char* data);
std::string ComboGetItemData(HWND hDlg, int id, int index);
// Whole-entry match ignoring case, searching after `startAfter` and wrapping
// round (-1: from the first entry).
int ComboFindStringExact(HWND hDlg, int id, int startAfter, const char* text);
bool ComboSetCurSel(HWND hDlg, int id, int index);
int ComboGetCurSel(HWND hDlg, int id);
int ComboGetCount(HWND hDlg, int id);
std::string ComboGetText(HWND hDlg, int id, int index);

// ---- Message boxes ----------------------------------------------------------

// Shows a modal box on the window thread (caption as its title, an icon by
// the MB_ICON* flag, the buttons by MB_OK, MB_OKCANCEL or MB_YESNO) and
// returns the answer. Window thread only.
int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned flags);
// The host's message-box handler (install it with SetHostMessageBoxHandler):
// on the window thread it shows the box at once; on any other thread it
// queues the box for the window thread and returns at once without waiting
// (IDYES for MB_YESNO, otherwise IDOK), so a worker never blocks on a box and
// a window thread waiting for that worker never deadlocks. Without a window
// system or main window the box goes to standard error.
int WindowMessageBox(const char* text, const char* caption, unsigned flags);
// Installs WindowMessageBox as the process's host handler.
void InstallWindowMessageBoxes();
// Replaces how boxes are presented on the window thread (tests record them;
// null restores the modal box). It is called on the window thread only.
void SetMessageBoxPresenter(MessageBoxHandler presenter);
// Boxes owned by the window open centred across it with their top at client
// y, so that what the window draws above that line stays in view while a box
// is open; a box that would not fit below that line opens at the default
// place (centred across, a third of the way down), as with -1.
void SetMessageBoxTop(HWND owner, int clientY);

}  // namespace plat
