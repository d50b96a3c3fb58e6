/*
 * Builds X events by hand and delivers them with XSendEvent over FLTK's display connection, so a
 * window's own event handling receives synthetic keys, left-button mouse events and a
 * window-manager close request. Each sender finds the X window, either given directly or from a
 * plat::HWND. It fills one event, sends it, and flushes so the request leaves the client before
 * the call returns. The query helpers read the map state or walk FLTK's shown windows by title.
 * ClaimWindowManager sets or removes a root-window property and syncs so the change is in place at
 * once.
 */
#include "x_events.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <string.h>

namespace xev {

bool SendKey(plat::HWND window, const char* keysymName, unsigned modifiers) {
    return SendKeyTo(plat::GetNativeWindow(window), keysymName, modifiers);
}

bool SendKeyTo(unsigned long window, const char* keysymName, unsigned modifiers) {
    Window xid = window;
    KeySym keysym = XStringToKeysym(keysymName);
    // A zero window or a name XStringToKeysym does not know fails here, before anything is sent.
    if (!xid || keysym == NoSymbol) return false;
    XKeyEvent event;
    memset(&event, 0, sizeof event);
    event.type = KeyPress;
    event.display = fl_display;
    event.window = xid;
    event.root = RootWindow(fl_display, fl_screen);
    event.subwindow = None;
    event.time = CurrentTime;
    event.x = event.y = 1;
    event.same_screen = True;
    event.state = modifiers;
    event.keycode = XKeysymToKeycode(fl_display, keysym);
    // A keysym with no key in the current keyboard map gives keycode 0, and then neither event is
    // sent.
    if (!event.keycode) return false;
    // The press and release share one struct with only the type changed, so both carry the same
    // keycode and modifier state.
    XSendEvent(fl_display, xid, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(fl_display, xid, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(fl_display);
    return true;
}

bool SendMouse(plat::HWND window, MouseKind kind, int x, int y, bool buttonHeld) {
    Window xid = plat::GetNativeWindow(window);
    int ox, oy;
    if (!xid || !plat::GetClientOrigin(window, &ox, &oy)) return false;
    // The point is given relative to the client area, and GetClientOrigin's offset turns it into X
    // window coordinates: origin (4, 20) and point (10, 10) give (14, 30).
    int wx = ox + x, wy = oy + y;
    Window child;
    int rx = 0, ry = 0;
    // Only the root-relative position is used, for x_root and y_root; the child window found is
    // ignored.
    XTranslateCoordinates(fl_display, xid, RootWindow(fl_display, fl_screen), wx, wy, &rx, &ry, &child);
    XEvent event;
    memset(&event, 0, sizeof event);
    // buttonHeld only adds Button1Mask to state, the pointer state as it was before this event.
    unsigned state = buttonHeld ? Button1Mask : 0;
    long mask;
    if (kind == kMove) {
        XMotionEvent& m = event.xmotion;
        m.type = MotionNotify;
        m.display = fl_display;
        m.window = xid;
        m.root = RootWindow(fl_display, fl_screen);
        m.time = CurrentTime;
        m.x = wx;
        m.y = wy;
        m.x_root = rx;
        m.y_root = ry;
        m.state = state;
        m.same_screen = True;
        // A move reaches clients selecting plain motion and those selecting motion with a button
        // down.
        mask = PointerMotionMask | ButtonMotionMask;
    } else {
        XButtonEvent& b = event.xbutton;
        b.type = kind == kPress ? ButtonPress : ButtonRelease;
        b.display = fl_display;
        b.window = xid;
        b.root = RootWindow(fl_display, fl_screen);
        b.time = CurrentTime;
        b.x = wx;
        b.y = wy;
        b.x_root = rx;
        b.y_root = ry;
        b.state = state;
        b.button = Button1;
        b.same_screen = True;
        mask = kind == kPress ? ButtonPressMask : ButtonReleaseMask;
    }
    // propagate is True, so if the window itself does not select the mask, X passes the event up
    // to an ancestor that does.
    XSendEvent(fl_display, xid, True, mask, &event);
    XFlush(fl_display);
    return true;
}

bool SendCloseRequest(plat::HWND window) {
    Window xid = plat::GetNativeWindow(window);
    if (!xid) return false;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = fl_display;
    event.xclient.window = xid;
    event.xclient.message_type = XInternAtom(fl_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This is the form of the WM_PROTOCOLS message a window manager sends when the close box is
    // pressed: format 32 with the WM_DELETE_WINDOW atom in the first long.
    event.xclient.data.l[0] = (long)XInternAtom(fl_display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty mask and no propagation, X delivers the event to the client that created the
    // window.
    XSendEvent(fl_display, xid, False, NoEventMask, &event);
    XFlush(fl_display);
    return true;
}

bool IsMapped(plat::HWND window) {
    Window xid = plat::GetNativeWindow(window);
    if (!xid) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(fl_display, xid, &attributes)) return false;
    // A window that is mapped but has an unmapped ancestor reports IsUnviewable and counts as not
    // mapped here.
    return attributes.map_state == IsViewable;
}

unsigned long FindTopLevelTitled(const char* title) {
    // The first shown FLTK window whose label equals title wins, and fl_xid gives its X window.
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && strcmp(w->label(), title) == 0 && w->shown()) return fl_xid(w);
    return 0;
}

std::vector<std::string> WidgetLabels(const char* title) {
    std::vector<std::string> labels;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (!w->label() || strcmp(w->label(), title) != 0 || !w->shown()) continue;
        // Only direct children are read, in child order, and unlabelled ones are skipped; several
        // shown windows with the same title add their labels one after another.
        for (int i = 0; i < w->children(); ++i)
            if (w->child(i)->label()) labels.push_back(w->child(i)->label());
    }
    return labels;
}

void ClaimWindowManager(bool present, unsigned long checkWindow) {
    const Window root = RootWindow(fl_display, fl_screen);
    const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
    if (present) {
        const Window id = checkWindow;
        // One 32-bit XA_WINDOW value replaces any earlier content of the property.
        XChangeProperty(fl_display, root, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&id), 1);
    } else {
        XDeleteProperty(fl_display, root, check);
    }
    // XSync waits until the server has processed the change, so code that checks the property next
    // already sees it.
    XSync(fl_display, False);
}

}  // namespace xev
