// Modal dialogs built from templates, and message boxes.
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <X11/Xatom.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "platform_internal.h"
#include "window_internal.h"

namespace plat {

namespace {

// The control with this id is built as an Fl_Return_Button in DialogBox, so pressing Enter in a
// dialog presses it.
const int kDefaultButton = 1;  // IDOK

// Open modal dialogs, innermost last: DialogBox pushes and pops around its loop, while OnButton
// and GetActiveDialog read the back.
std::vector<HWND> dialogStack;
// When set, PresentBox passes every message box to this handler instead of opening a box window.
MessageBoxHandler presenter = nullptr;

// Text drawn literally (no '@' symbols, no '&' underlines), line by line.
class LiteralText : public Fl_Widget {
public:
    // A null text is kept as the empty string, so draw and text() never see null.
    LiteralText(int x, int y, int w, int h, const char* text) : Fl_Widget(x, y, w, h), text_(text ? text : "") {}
    // The lines are centred vertically in the widget and start at the top when they are taller
    // than it. For example, with h() = 40, a line height of 16 and 2 lines, top = y() + 4. Each
    // baseline sits one line height minus the descent below its line's top.
    void draw() override {
        fl_push_clip(x(), y(), w(), h());
        SelectDefaultFont();
        fl_color(FL_FOREGROUND_COLOR);
        int lineHeight = fl_height();
        std::vector<std::string> lines = Lines();
        int top = y() + std::max(0, (h() - lineHeight * (int)lines.size()) / 2);
        for (size_t i = 0; i < lines.size(); ++i)
            fl_draw(lines[i].c_str(), (int)lines[i].size(), x(), top + (int)i * lineHeight + lineHeight - fl_descent());
        fl_pop_clip();
    }
    // Replacing the text schedules a redraw, so SetDlgItemText on a static control shows at once.
    void text(const char* text) {
        text_ = text ? text : "";
        redraw();
    }
    const std::string& text() const { return text_; }

private:
    // Splits on '\n' and keeps empty pieces: "a\nb" gives "a","b"; "a\n" gives "a",""; "" gives
    // one empty line.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        for (;;) {
            size_t end = text_.find('\n', start);
            lines.push_back(text_.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }
    std::string text_;
};

// Draws the bitmap's RGB pixels from the widget's top-left corner, clipped to the widget; a null
// bitmap draws nothing, and the widget never frees the bitmap.
class PictureWidget : public Fl_Widget {
public:
    PictureWidget(int x, int y, int w, int h, HBITMAP bitmap) : Fl_Widget(x, y, w, h), bitmap_(bitmap) {}
    void draw() override {
        if (!bitmap_) return;
        fl_push_clip(x(), y(), w(), h());
        fl_draw_image(bitmap_->rgb.data(), x(), y(), bitmap_->width, bitmap_->height, 3);
        fl_pop_clip();
    }

private:
    HBITMAP bitmap_;
};

// Does nothing once the dialog is gone; the control id goes in the low word of wParam, with 0 in
// the high word.
void SendDialogCommand(HWND hDlg, int id) {
    if (IsWindow(hDlg)) SendMessage(hDlg, WM_COMMAND, MAKEWPARAM((unsigned)id, 0), 0);
}

// The button's id arrives in the callback data and goes to the topmost dialog, which is the modal
// one the button belongs to.
void OnButton(Fl_Widget*, void* data) {
    HWND hDlg = dialogStack.empty() ? nullptr : dialogStack.back();
    SendDialogCommand(hDlg, (int)(intptr_t)data);
}

// Replaces FLTK's default hide on close or Escape with an IDCANCEL command, so the dialog
// procedure decides whether the dialog ends, through EndDialog.
void OnDialogClose(Fl_Widget* widget, void*) {
    for (HWND hDlg : dialogStack)
        if (hDlg->widget == widget) SendDialogCommand(hDlg, IDCANCEL);
}

// Null for a non-dialog, an unknown id or a control of another kind, so the typed casts in the
// callers always match the widget.
ControlRecord* FindControl(HWND hDlg, int id, ControlKind kind) {
    if (!IsWindow(hDlg) || hDlg->kind != WindowObject::kDialog) return nullptr;
    auto found = hDlg->controls.find(id);
    if (found == hDlg->controls.end() || found->second->kind != kind) return nullptr;
    return found->second.get();
}

// Like FindControl but accepts any kind; callers then switch on control->kind.
ControlRecord* FindAnyControl(HWND hDlg, int id) {
    if (!IsWindow(hDlg) || hDlg->kind != WindowObject::kDialog) return nullptr;
    auto found = hDlg->controls.find(id);
    return found == hDlg->controls.end() ? nullptr : found->second.get();
}

// The menu points into the entries' label strings, so it must be rebuilt after every change to
// entries. An index outside the entries clears the selection.
void RebuildCombo(ControlRecord* combo, int selected) {
    // One extra item stays all zero and ends the menu for Fl_Choice; memset clears every field of
    // every item, not only the text.
    combo->menuItems.assign(combo->entries.size() + 1, Fl_Menu_Item());
    for (Fl_Menu_Item& item : combo->menuItems) memset(&item, 0, sizeof item);
    for (size_t i = 0; i < combo->entries.size(); ++i) combo->menuItems[i].text = combo->entries[i].label.c_str();
    Fl_Choice* choice = static_cast<Fl_Choice*>(combo->widget);
    choice->menu(combo->menuItems.data());
    if (selected >= 0 && selected < (int)combo->entries.size())
        choice->value(selected);
    else
        choice->value((const Fl_Menu_Item*)nullptr);
    choice->redraw();
}

// Centres horizontally and places the window a third of the way down, over a shown owner or
// otherwise over the screen work area. The max(0, …) keeps a window that is larger than its owner
// from starting left of or above the owner.
void CenterOver(Fl_Window* window, HWND owner) {
    if (IsWindow(owner) && owner->widget && owner->widget->shown()) {
        Fl_Window* o = owner->widget;
        window->position(o->x() + std::max(0, (o->w() - window->w()) / 2),
                         o->y() + std::max(0, (o->h() - window->h()) / 3));
    } else {
        int x, y, w, h;
        Fl::screen_work_area(x, y, w, h);
        window->position(x + std::max(0, (w - window->w()) / 2), y + std::max(0, (h - window->h()) / 3));
    }
}

// A box of an owner that keeps its drawing above a line (SetMessageBoxTop)
// goes below that line when it fits there.
void PlaceBelowBoxTop(Fl_Window* box, HWND owner) {
    // Without a box top (-1), a shown owner window or a client area, the position from CenterOver
    // stays.
    if (!IsWindow(owner) || owner->boxTop < 0 || !owner->widget || !owner->widget->shown() || !owner->client) return;
    const Fl_Window* o = owner->widget;
    // Screen y of the line: the owner window's y, plus the client area's offset in it, plus
    // boxTop.
    const int top = o->y() + owner->client->y() + owner->boxTop;
    // A box that would reach past the owner's bottom edge keeps its centred position.
    if (top + box->h() > o->y() + o->h()) return;
    box->position(o->x() + std::max(0, (o->w() - box->w()) / 2), top);
}

// ---- The message box window ----

class BoxIcon : public Fl_Widget {
public:
    // Only the icon bits (0xF0) are kept; the button bits play no part in the icon.
    BoxIcon(int x, int y, int w, int h, unsigned flags) : Fl_Widget(x, y, w, h), flags_(flags & 0xF0) {}
    // Unknown icon flags and MB_ICONINFORMATION draw the blue "i"; MB_ICONQUESTION keeps the blue
    // and only changes the symbol.
    void draw() override {
        const char* symbol = "i";
        Fl_Color color = fl_rgb_color(40, 90, 200);
        if (flags_ == MB_ICONERROR) {
            symbol = "X";
            color = fl_rgb_color(200, 40, 40);
        } else if (flags_ == MB_ICONWARNING) {
            symbol = "!";
            color = fl_rgb_color(225, 170, 0);
        } else if (flags_ == MB_ICONQUESTION) {
            symbol = "?";
        }
        fl_color(color);
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_font(FL_HELVETICA_BOLD, h() * 2 / 3);
        int tw = (int)fl_width(symbol);
        // Centres the symbol in the circle, horizontally by its width and vertically by the font
        // height.
        fl_draw(symbol, x() + (w() - tw) / 2, y() + (h() + fl_height()) / 2 - fl_descent());
    }

private:
    unsigned flags_;
};

// Breaks a text into lines no wider than maxWidth (by words, and inside
// words that are wider on their own).
std::vector<std::string> WrapText(const std::string& text, int maxWidth) {
    // The font is set first so fl_width measures in the same font LiteralText draws with.
    SelectDefaultFont();
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t pos = 0;
        // An empty paragraph (such as from "\n\n") still yields a blank line.
        if (paragraph.empty()) lines.push_back("");
        while (pos < paragraph.size()) {
            size_t next = paragraph.find(' ', pos);
            // Each word keeps its trailing space: "ab cd" yields "ab " and then "cd", so joining
            // the pieces gives back the paragraph.
            std::string word = paragraph.substr(pos, next == std::string::npos ? std::string::npos : next - pos + 1);
            pos = next == std::string::npos ? paragraph.size() : next + 1;
            // The line is closed before a word that would make it too wide; a word never goes onto
            // a new line when the current line is empty.
            if (!line.empty() && fl_width((line + word).c_str()) > maxWidth) {
                lines.push_back(line);
                line.clear();
            }
            line += word;
            // A line still too wide (one long word) is cut at the longest prefix that fits. The
            // cut is never below one character, so every pass makes progress and the loop ends.
            while (line.size() > 1 && fl_width(line.c_str()) > maxWidth) {
                size_t cut = line.size() - 1;
                while (cut > 1 && fl_width(line.c_str(), (int)cut) > maxWidth) --cut;
                lines.push_back(line.substr(0, cut));
                line = line.substr(cut);
            }
        }
        if (!line.empty()) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Whether a window manager runs, which draws the boxes' title bars: a
// window manager that follows the common desktop conventions names its check
// window in the root window's _NET_SUPPORTING_WM_CHECK. Asked at every box,
// as one may start or end while the program runs.
bool WindowManagerRuns() {
    // Opens the X connection, so fl_display is valid for the calls below.
    fl_open_display();
    // With only_if_exists set to True, the atom is None when no client has ever created it, so no
    // such window manager has announced itself.
    const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most one 32-bit item of the root window's property, which should hold the check
    // window's id.
    const int status = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    // Data is freed whether or not the answer is usable.
    if (data) XFree(data);
    // Only a successful read of exactly one window id counts as a running window manager.
    return status == Success && type == XA_WINDOW && format == 32 && count == 1;
}

// Builds, lays out and runs a modal box window. It returns the chosen button's ID, or escapeResult
// when the box is closed, Escape is pressed or the modal loop is told to end.
int ShowBoxWindow(HWND owner, const char* text, const char* caption, unsigned flags) {
    const int margin = 16, iconSize = 40, buttonWidth = 90, buttonHeight = 28, maxTextWidth = 520;
    // The low four flag bits select the button set.
    unsigned buttons = flags & 0xF;
    std::vector<std::string> lines = WrapText(text, maxTextWidth);
    // Without a window manager nobody draws the title bar, and the caption
    // ("Invalid move from white" above an engine's move text) would be lost:
    // the box then shows it as its first line, in bold.
    const bool captionInside = caption[0] && !WindowManagerRuns();
    int captionWidth = 0, captionHeight = 0;
    if (captionInside) {
        fl_font(FL_HELVETICA_BOLD, 14);
        // The caption's width is capped at the text width limit; the +1 covers the fractional part
        // that the cast drops.
        captionWidth = std::min(maxTextWidth, (int)(fl_width(caption) + 1));
        // 4 pixels of space below the caption line.
        captionHeight = fl_height() + 4;
    }
    SelectDefaultFont();
    int textWidth = captionWidth;
    for (const std::string& line : lines) textWidth = std::max(textWidth, (int)(fl_width(line.c_str()) + 1));
    int lineHeight = fl_height();
    // The text area is at least as tall as the icon, so the buttons never overlap it.
    int textHeight = std::max(captionHeight + lineHeight * (int)lines.size(), iconSize);
    bool icon = (flags & 0xF0) != 0;
    int textLeft = margin + (icon ? iconSize + margin : 0);
    int buttonCount = buttons == MB_OK ? 1 : 2;
    // The box is wide enough for its text and its buttons, and at least 240 pixels: for example,
    // one short line with an OK button gives max(…, 98 + 32) = 130, which is raised to 240.
    int width = std::max(textLeft + textWidth + margin, buttonCount * (buttonWidth + 8) + 2 * margin);
    width = std::max(width, 240);
    int height = margin + textHeight + margin + buttonHeight + margin;

    // A value of 0 means no button or close has answered yet.
    struct Answer {
        int value = 0;
    } answer;
    // The window lives on the stack; widgets created until window.end() join it and are deleted
    // with it.
    Fl_Window window(width, height);
    window.copy_label(caption);
    window.set_modal();
    if (icon) new BoxIcon(margin, margin, iconSize, iconSize, flags);
    std::string joined;
    // The wrapped lines are rejoined with '\n' because LiteralText splits its text again when it
    // draws.
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    if (captionInside) {
        // A left-aligned label is drawn 3 pixels in from its widget's edge.
        Fl_Box* title = new Fl_Box(textLeft - 3, margin, width - textLeft - margin + 6, captionHeight - 4);
        title->copy_label(EscapeLabel(caption).c_str());
        title->labelfont(FL_HELVETICA_BOLD);
        title->labelsize(14);
        title->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    }
    new LiteralText(textLeft, margin + captionHeight, width - textLeft - margin, textHeight - captionHeight,
                    joined.c_str());

    struct ButtonDef {
        const char* label;
        int result;
    };
    std::vector<ButtonDef> defs;
    int escapeResult = IDOK;
    if (buttons == MB_OKCANCEL) {
        defs = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
        escapeResult = IDCANCEL;
    } else if (buttons == MB_YESNO) {
        defs = {{"Yes", IDYES}, {"No", IDNO}};
        escapeResult = IDNO;
    } else {
        defs = {{"OK", IDOK}};
    }
    // Buttons are right-aligned in slots of buttonWidth + 8, with no gap after the last one. For
    // example, with width 240 and two buttons, x = 240 - 16 - 196 + 8 = 36, and the second button
    // ends at 224 = width - margin.
    int x = width - margin - (int)defs.size() * (buttonWidth + 8) + 8;
    struct Press {
        Answer* answer;
        int result;
    };
    // Sized before the loop and never resized after it, so the &presses[i] pointers given to the
    // callbacks stay valid.
    std::vector<Press> presses(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        // The first button (OK or Yes) answers the Enter key.
        Fl_Button* button = i == 0 ? new Fl_Return_Button(x, height - margin - buttonHeight, buttonWidth, buttonHeight)
                                   : new Fl_Button(x, height - margin - buttonHeight, buttonWidth, buttonHeight);
        button->label(defs[i].label);
        presses[i] = {&answer, defs[i].result};
        button->callback(
            [](Fl_Widget* w, void* data) {
                Press* press = static_cast<Press*>(data);
                press->answer->value = press->result;
                // Hiding the window ends the wait loop below.
                w->window()->hide();
            },
            &presses[i]);
        x += buttonWidth + 8;
    }
    window.end();
    struct Escape {
        Answer* answer;
        int result;
    } escape{&answer, escapeResult};
    // Runs on a window close or Escape and records the dismissing answer: Cancel or No, or OK for
    // an OK-only box.
    window.callback(
        [](Fl_Widget* w, void* data) {
            Escape* e = static_cast<Escape*>(data);
            e->answer->value = e->result;
            w->hide();
        },
        &escape);
    // Centring comes first; PlaceBelowBoxTop may then move the box below the owner's box line.
    CenterOver(&window, owner);
    PlaceBelowBoxTop(&window, owner);
    window.show();
    // Pumps FLTK events and this layer's posted messages until a button or close hides the window,
    // or the modal loop is told to end.
    while (window.shown() && !ModalLoopShouldEnd()) {
        Fl::wait(1e6);
        DrainPostedMessages();
    }
    window.hide();
    // With no answer (the loop ended another way), the dismissing answer is returned.
    return answer.value ? answer.value : escapeResult;
}

}  // namespace

// ---- Dialogs ------------------------------------------------------------------------

intptr_t DialogBox(const DialogTemplate* dialog, HWND owner, DialogProc proc, LPARAM initParam) {
    // Returns -1 without a template or procedure, or before the window system is ready.
    if (!dialog || !proc || !WindowSystemReady()) return -1;
    // The dialog object belongs to this call and is freed when it returns; hDlg is a plain pointer
    // to it.
    auto object = std::make_unique<WindowObject>();
    HWND hDlg = object.get();
    hDlg->kind = WindowObject::kDialog;
    hDlg->dialogProc = proc;
    hDlg->title = dialog->title ? dialog->title : "";

    // Until window->end(), each control widget created below joins this window.
    Fl_Window* window = new Fl_Window(dialog->width, dialog->height);
    window->copy_label(hDlg->title.c_str());
    window->set_modal();
    // Closing the window becomes an IDCANCEL command instead of a direct hide.
    window->callback(OnDialogClose);
    for (int i = 0; i < dialog->count; ++i) {
        const DialogControl& c = dialog->controls[i];
        auto record = std::make_unique<ControlRecord>();
        record->kind = c.kind;
        switch (c.kind) {
        case CTRL_STATIC:
            record->widget = new LiteralText(c.x, c.y, c.width, c.height, c.text);
            break;
        case CTRL_PICTURE:
            record->widget = new PictureWidget(c.x, c.y, c.width, c.height, c.bitmap);
            break;
        case CTRL_EDIT:
            record->widget = new Fl_Input(c.x, c.y, c.width, c.height);
            break;
        case CTRL_CHECKBOX:
            record->widget = new Fl_Check_Button(c.x, c.y, c.width, c.height);
            record->widget->copy_label(EscapeLabel(c.text).c_str());
            break;
        case CTRL_COMBO:
            record->widget = new Fl_Choice(c.x, c.y, c.width, c.height);
            // A new combo starts with an empty menu and no selection.
            RebuildCombo(record.get(), -1);
            break;
        case CTRL_BUTTON:
            record->widget = c.id == kDefaultButton ? new Fl_Return_Button(c.x, c.y, c.width, c.height)
                                                    : new Fl_Button(c.x, c.y, c.width, c.height);
            record->widget->copy_label(EscapeLabel(c.text).c_str());
            // The control id travels as the callback data, and OnButton turns it into WM_COMMAND.
            record->widget->callback(OnButton, (void*)(intptr_t)c.id);
            break;
        }
        // IDC_STATIC controls get no record, so they can't be addressed by id, though their widget
        // stays in the window. A repeated id replaces the earlier record.
        if (c.id != IDC_STATIC) hDlg->controls[c.id] = std::move(record);
    }
    window->end();
    hDlg->widget = window;

    // Registered before WM_INITDIALOG, so IsWindow(hDlg) holds in every procedure call, including
    // the init.
    RegisterLiveWindow(hDlg);
    dialogStack.push_back(hDlg);
    // The procedure may call EndDialog already here; the window is then never shown.
    SendMessage(hDlg, WM_INITDIALOG, 0, initParam);
    if (!hDlg->dialogEnded) {
        CenterOver(window, owner);
        window->show();
        // Waits until EndDialog, a hide of the window or a request to end modal loops.
        while (!hDlg->dialogEnded && window->shown() && !ModalLoopShouldEnd()) {
            Fl::wait(1e6);
            DrainPostedMessages();
        }
    }
    // A dialog that ended without EndDialog answers IDCANCEL.
    intptr_t result = hDlg->dialogEnded ? hDlg->dialogResult : (intptr_t)IDCANCEL;
    // Popped before the window is forgotten, so the stack never holds a dead dialog.
    dialogStack.pop_back();
    hDlg->destroyed = true;
    // After this, IsWindow(hDlg) fails and any command still sent to it is dropped by
    // SendDialogCommand.
    ForgetWindow(hDlg);  // its timers, capture and queued messages go too
    window->hide();
    // Frees the control records; their widgets belong to the window and go with it.
    hDlg->controls.clear();
    // Fl::delete_widget defers the deletion until FLTK is outside its callbacks.
    Fl::delete_widget(window);
    return result;
}

// Only records the result and hides the window; DialogBox's loop sees this and does the cleanup.
bool EndDialog(HWND hDlg, intptr_t result) {
    if (!IsWindow(hDlg) || hDlg->kind != WindowObject::kDialog) return false;
    hDlg->dialogEnded = true;
    hDlg->dialogResult = result;
    hDlg->widget->hide();
    return true;
}

HWND GetActiveDialog() { return dialogStack.empty() ? nullptr : dialogStack.back(); }

// Combo and picture controls are rejected; a null text sets an edit or static control to empty.
bool SetDlgItemText(HWND hDlg, int id, const char* text) {
    ControlRecord* control = FindAnyControl(hDlg, id);
    if (!control) return false;
    if (control->kind == CTRL_EDIT) {
        static_cast<Fl_Input*>(control->widget)->value(text ? text : "");
    } else if (control->kind == CTRL_STATIC) {
        static_cast<LiteralText*>(control->widget)->text(text);
    } else if (control->kind == CTRL_CHECKBOX || control->kind == CTRL_BUTTON) {
        control->widget->copy_label(EscapeLabel(text).c_str());
    } else {
        return false;
    }
    return true;
}

// Copies at most size - 1 bytes and always terminates the buffer. For example, "hello" with size 4
// gives "hel" and returns 3. A combo gives its selected entry's text; other kinds give 0 and an
// empty buffer.
unsigned GetDlgItemText(HWND hDlg, int id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    ControlRecord* control = FindAnyControl(hDlg, id);
    if (!control) return 0;
    std::string text;
    if (control->kind == CTRL_EDIT) {
        text = static_cast<Fl_Input*>(control->widget)->value();
    } else if (control->kind == CTRL_STATIC) {
        text = static_cast<LiteralText*>(control->widget)->text();
    } else if (control->kind == CTRL_COMBO) {
        int selected = ComboGetCurSel(hDlg, id);
        if (selected >= 0) text = control->entries[selected].text;
    } else {
        return 0;
    }
    size_t n = std::min(text.size(), (size_t)size - 1);
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return (unsigned)n;
}

// Every state other than BST_CHECKED unchecks the box.
bool CheckDlgButton(HWND hDlg, int id, unsigned state) {
    ControlRecord* control = FindControl(hDlg, id, CTRL_CHECKBOX);
    if (!control) return false;
    static_cast<Fl_Check_Button*>(control->widget)->value(state == BST_CHECKED ? 1 : 0);
    return true;
}

unsigned IsDlgButtonChecked(HWND hDlg, int id) {
    ControlRecord* control = FindControl(hDlg, id, CTRL_CHECKBOX);
    if (!control) return BST_UNCHECKED;
    return static_cast<Fl_Check_Button*>(control->widget)->value() ? BST_CHECKED : BST_UNCHECKED;
}

// A checkbox is toggled without any WM_COMMAND; a button sends the same command a press would.
bool ClickDlgButton(HWND hDlg, int id) {
    ControlRecord* control = FindAnyControl(hDlg, id);
    if (!control) return false;
    if (control->kind == CTRL_CHECKBOX) {
        Fl_Check_Button* box = static_cast<Fl_Check_Button*>(control->widget);
        box->value(!box->value());
        return true;
    }
    if (control->kind != CTRL_BUTTON) return false;
    SendDialogCommand(hDlg, id);
    return true;
}

// Inserts in case-insensitive order, after any equal entries. For example, entries "a","c" plus
// "B" gives at = 1. An earlier selection at or after the insertion point moves down by one, so the
// same entry stays selected.
int ComboAddString(HWND hDlg, int id, const char* text) {
    ControlRecord* combo = FindControl(hDlg, id, CTRL_COMBO);
    if (!combo || !text) return CB_ERR;
    int selected = ComboGetCurSel(hDlg, id);
    size_t at = 0;
    while (at < combo->entries.size() && strcasecmp(combo->entries[at].text.c_str(), text) <= 0) ++at;
    // The entry keeps the raw text, its label for the menu, and empty item data.
    combo->entries.insert(combo->entries.begin() + (long)at, ComboEntry{text, EscapeLabel(text), ""});
    if (selected >= (int)at) ++selected;
    RebuildCombo(combo, selected);
    return (int)at;
}

bool ComboSetItemData(HWND hDlg, int id, int index, const char* data) {
    ControlRecord* combo = FindControl(hDlg, id, CTRL_COMBO);
    if (!combo || index < 0 || index >= (int)combo->entries.size()) return false;
    combo->entries[index].data = data ? data : "";
    return true;
}

std::string ComboGetItemData(HWND hDlg, int id, int index) {
    ControlRecord* combo = FindControl(hDlg, id, CTRL_COMBO);
    if (!combo || index < 0 || index >= (int)combo->entries.size()) return "";
    return combo->entries[index].data;
}

// Searches case-insensitively, starting after startAfter and wrapping around. For example, with n
// = 3 and startAfter = 1, it checks 2, 0, 1. An out-of-range startAfter starts at 0.
int ComboFindStringExact(HWND hDlg, int id, int startAfter, const char* text) {
    ControlRecord* combo = FindControl(hDlg, id, CTRL_COMBO);
    if (!combo || !text) return CB_ERR;
    int n = (int)combo->entries.size();
    if (n == 0) return CB_ERR;
    int start = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        if (strcasecmp(combo->entries[i].text.c_str(), text) == 0) return i;
    }
    return CB_ERR;
}

// An index outside the entries clears the selection, and only a negative index counts as success
// for that.
bool ComboSetCurSel(HWND hDlg, int id, int index) {
    ControlRecord* combo = FindControl(hDlg, id, CTRL_COMBO);
    if (!combo) return false;
    if (index < 0 || index >= (int)combo->entries.size()) {
        RebuildCombo(combo, -1);
        return index < 0;
    }
    RebuildCombo(combo, index);
    return true;
}

// The index is the selected menu item's offset in menuItems, which lines up with entries after
// each RebuildCombo.
int ComboGetCurSel(HWND hDlg, int id) {
    ControlRecord* combo = FindControl(hDlg, id, CTRL_COMBO);
    if (!combo) return CB_ERR;
    Fl_Choice* choice = static_cast<Fl_Choice*>(combo->widget);
    const Fl_Menu_Item* item = choice->mvalue();
    if (!item || combo->entries.empty()) return CB_ERR;
    int index = (int)(item - combo->menuItems.data());
    return index >= 0 && index < (int)combo->entries.size() ? index : CB_ERR;
}

int ComboGetCount(HWND hDlg, int id) {
    ControlRecord* combo = FindControl(hDlg, id, CTRL_COMBO);
    return combo ? (int)combo->entries.size() : CB_ERR;
}

std::string ComboGetText(HWND hDlg, int id, int index) {
    ControlRecord* combo = FindControl(hDlg, id, CTRL_COMBO);
    if (!combo || index < 0 || index >= (int)combo->entries.size()) return "";
    return combo->entries[index].text;
}

// ---- Message boxes ----------------------------------------------------------------

int PresentBox(HWND owner, const char* text, const char* caption, unsigned flags) {
    if (presenter) return presenter(text, caption, flags);
    return ShowBoxWindow(owner, text, caption, flags);
}

// Null texts become empty; a call from another thread takes WindowMessageBox's queued path.
int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned flags) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (!IsWindowThread()) return WindowMessageBox(text, caption, flags);
    return PresentBox(owner, text, caption, flags);
}

// Before the window system is ready, the box goes to standard error; on the window thread, the
// main window owns it.
int WindowMessageBox(const char* text, const char* caption, unsigned flags) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (!WindowSystemReady()) return StderrMessageBox(text, caption, flags);
    if (IsWindowThread()) return PresentBox(MainWindowForBoxes(), text, caption, flags);
    // Another thread (a plug-in during a search): the window thread shows the
    // box later; this thread goes on at once with the affirmative answer.
    HWND owner = MainWindowForBoxes();
    // With no main window, or when the box can't be queued, it falls back to standard error.
    if (!owner || !QueueBoxForWindow(owner, text, caption, flags)) return StderrMessageBox(text, caption, flags);
    // The immediate answer is IDYES for Yes/No boxes and IDOK for all others, including OK/Cancel.
    return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
}

// Passing nullptr returns to showing box windows.
void SetMessageBoxPresenter(MessageBoxHandler handler) { presenter = handler; }

// Any negative clientY turns the line off (-1).
void SetMessageBoxTop(HWND owner, int clientY) {
    if (IsWindow(owner)) owner->boxTop = clientY < 0 ? -1 : clientY;
}

}  // namespace plat
