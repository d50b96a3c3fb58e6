// Menu bars from tables, check marks, and accelerator tables.
#include <string.h>

#include "window_internal.h"

namespace plat {

namespace {

// The shortcut after the tab of an item text ("Ctrl+S", "Del", "F9"), as an
// FLTK shortcut for display; 0 when not understood.
int ParseShortcut(const std::string& text) {
    // Prefixes are stripped in a loop, so they may come in any order and combine. For "Ctrl+S" the
    // loop sets FL_CTRL and leaves "S", which becomes 's', giving FL_CTRL | 's'.
    int modifiers = 0;
    std::string rest = text;
    for (;;) {
        if (rest.rfind("Ctrl+", 0) == 0) {
            modifiers |= FL_CTRL;
            rest = rest.substr(5);
        } else if (rest.rfind("Alt+", 0) == 0) {
            modifiers |= FL_ALT;
            rest = rest.substr(4);
        } else if (rest.rfind("Shift+", 0) == 0) {
            modifiers |= FL_SHIFT;
            rest = rest.substr(6);
        } else {
            break;
        }
    }
    int key = 0;
    // A single letter or digit is lowercased, so "S" and "s" give the same key.
    if (rest.size() == 1 && isalnum((unsigned char)rest[0]))
        key = tolower((unsigned char)rest[0]);
    else if (rest == "Del")
        key = FL_Delete;
    else if (rest == "Ins")
        key = FL_Insert;
    else if (rest == "Home")
        key = FL_Home;
    else if (rest == "End")
        key = FL_End;
    else if (rest.size() >= 2 && rest[0] == 'F' && isdigit((unsigned char)rest[1])) {
        // atoi reads the digits after 'F', so "F9" gives FL_F + 9. "F0" or "F13" give no key, and
        // the result is then 0 even if modifiers were read.
        int n = atoi(rest.c_str() + 1);
        if (n >= 1 && n <= 12) key = FL_F + n;
    }
    return key ? modifiers | key : 0;
}

void OnMenuItem(Fl_Widget* widget, void*);

// Scans the flat item array for the item of a command id. Submenu headers (no callback) and blank
// terminators (no text) never match.
Fl_Menu_Item* FindItem(HMENU menu, int id) {
    if (!menu) return nullptr;
    for (Fl_Menu_Item& item : menu->items)
        if (item.text && item.callback_ == OnMenuItem && (int)(intptr_t)item.user_data_ == id) return &item;
    return nullptr;
}

// Runs for each command item picked in a bar; mvalue() is the item just chosen.
void OnMenuItem(Fl_Widget* widget, void*) {
    MenuBarWidget* bar = static_cast<MenuBarWidget*>(widget);
    Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(bar->mvalue());
    if (!item) return;
    // FLTK has toggled a check box item; here only the program sets marks.
    if (item->flags & FL_MENU_TOGGLE) item->flags ^= FL_MENU_VALUE;
    DispatchMenuPick(bar->owner(), item);
}

}  // namespace

MenuBarWidget::MenuBarWidget(HWND owner, int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h), owner_(owner) {
    // The bar never takes keyboard focus away from the window.
    clear_visible_focus();
}

int MenuBarWidget::handle(int event) {
    // Keys are refused, so shortcut text shown in a menu never fires by itself. A key bound both
    // here and in the accelerator table then sends one WM_COMMAND, not two.
    if (event == FL_SHORTCUT || event == FL_KEYBOARD) return 0;
    return Fl_Menu_Bar::handle(event);
}

void DispatchMenuPick(HWND hWnd, const Fl_Menu_Item* item) {
    if (!IsWindow(hWnd) || !item) return;
    int id = (int)(intptr_t)item->user_data_;
    // The high word of wParam is 0 for menu picks; TranslateKey sends 1 for accelerators.
    SendMessage(hWnd, WM_COMMAND, MAKEWPARAM((unsigned)id, 0), 0);
}

// Builds the null-terminated Fl_Menu_Item array FLTK reads. A popup header opens a submenu, its
// items follow, each MENU_END_POPUP adds the blank item that closes it, and a final blank ends the
// menu.
HMENU CreateMenuFromTable(const MenuItemDef* table) {
    if (!table) return nullptr;
    MenuObject* menu = new MenuObject;
    size_t count = 0;
    while (table[count].kind != MENU_END) ++count;
    // Each definition adds at most one item, plus the final blank, so count + 1 slots mean
    // push_back never reallocates. That keeps `last` and the array handed to the bar valid.
    menu->items.reserve(count + 1);
    auto blank = [] {
        Fl_Menu_Item item;
        // All-zero means null text, callback and flags; FLTK reads an item with null text as the
        // end of a list.
        memset(&item, 0, sizeof item);
        return item;
    };
    Fl_Menu_Item* last = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const MenuItemDef& def = table[i];
        switch (def.kind) {
        case MENU_POPUP: {
            menu->labels.push_back(EscapeLabel(def.text));
            Fl_Menu_Item item = blank();
            item.text = menu->labels.back().c_str();
            item.flags = FL_SUBMENU;
            menu->items.push_back(item);
            // With `last` cleared, a separator right after a header or a popup end marks nothing.
            last = nullptr;
            break;
        }
        case MENU_ITEM: {
            std::string text = def.text ? def.text : "";
            std::string shortcut;
            // Text after the first tab is the displayed shortcut: "Analyse\tF9" gives label
            // "Analyse" and shortcut "F9".
            size_t tab = text.find('\t');
            if (tab != std::string::npos) {
                shortcut = text.substr(tab + 1);
                text = text.substr(0, tab);
            }
            menu->labels.push_back(EscapeLabel(text.c_str()));
            Fl_Menu_Item item = blank();
            item.text = menu->labels.back().c_str();
            item.shortcut_ = ParseShortcut(shortcut);
            item.callback_ = OnMenuItem;
            item.user_data_ = (void*)(intptr_t)def.id;
            // Either flag makes the item a check box; only MF_CHECKED also sets its mark.
            if (def.flags & (MF_CHECKABLE | MF_CHECKED)) item.flags |= FL_MENU_TOGGLE;
            if (def.flags & MF_CHECKED) item.flags |= FL_MENU_VALUE;
            menu->items.push_back(item);
            // The unescaped label is kept for GetMenuItemText.
            menu->commands.push_back({def.id, text});
            last = &menu->items.back();
            break;
        }
        case MENU_SEPARATOR:
            // A separator becomes a divider under the previous item; with no previous item in the
            // popup it is dropped.
            if (last) last->flags |= FL_MENU_DIVIDER;
            break;
        case MENU_END_POPUP:
            menu->items.push_back(blank());
            last = nullptr;
            break;
        case MENU_END:
            break;
        }
    }
    menu->items.push_back(blank());
    return menu;
}

void AttachMenu(HWND hWnd, HMENU menu) {
    if (!hWnd->widget) return;
    // A menu is shown in at most one window. The window's old menu is released, and a menu shown
    // elsewhere is first detached from that window. The recursive call passes null, so it goes no
    // deeper.
    if (hWnd->menu && hWnd->menu != menu) hWnd->menu->shownIn = nullptr;
    if (menu && menu->shownIn && menu->shownIn != hWnd) AttachMenu(menu->shownIn, nullptr);
    hWnd->menu = menu;
    int W = hWnd->widget->w(), H = hWnd->widget->h();
    int barHeight = hWnd->bar->h();
    if (menu) {
        menu->shownIn = hWnd;
        // The bar reads menu->items in place, so the vector must not change while attached.
        hWnd->bar->menu(menu->items.data());
        hWnd->bar->show();
        hWnd->bar->redraw();
        // The client is moved only when needed. For example, a 1024 x 768 window with a 25-pixel
        // bar gets a client of 1024 x 743 at y 25.
        if (hWnd->client->y() != barHeight) hWnd->client->resize(0, barHeight, W, H - barHeight);
    } else {
        hWnd->bar->menu(nullptr);
        hWnd->bar->hide();
        if (hWnd->client->y() != 0) hWnd->client->resize(0, 0, W, H);
    }
}

bool DestroyMenu(HMENU menu) {
    if (!menu) return false;
    // The menu is detached first, so no bar is left reading the freed items.
    if (menu->shownIn && IsWindow(menu->shownIn)) AttachMenu(menu->shownIn, nullptr);
    delete menu;
    return true;
}

bool SetMenu(HWND hWnd, HMENU menu) {
    // Only top-level windows carry a bar.
    if (!IsWindow(hWnd) || hWnd->kind != WindowObject::kTopLevel) return false;
    AttachMenu(hWnd, menu);
    return true;
}

HMENU GetMenu(HWND hWnd) { return IsWindow(hWnd) ? hWnd->menu : nullptr; }

int CheckMenuItem(HMENU menu, int id, unsigned state) {
    Fl_Menu_Item* item = FindItem(menu, id);
    if (!item) return -1;
    int previous = (item->flags & FL_MENU_VALUE) ? MF_CHECKED : MF_UNCHECKED;
    // Any found item becomes a check box, even one built as a plain command.
    item->flags |= FL_MENU_TOGGLE;
    if (state & MF_CHECKED)
        item->flags |= FL_MENU_VALUE;
    else
        item->flags &= ~FL_MENU_VALUE;
    if (menu->shownIn && IsWindow(menu->shownIn)) menu->shownIn->bar->redraw();
    // Returns the mark before the change, or -1 for an unknown id or a null menu.
    return previous;
}

int GetMenuItemState(HMENU menu, int id) {
    Fl_Menu_Item* item = FindItem(menu, id);
    if (!item) return -1;
    return (item->flags & FL_MENU_VALUE) ? MF_CHECKED : MF_UNCHECKED;
}

std::string GetMenuItemText(HMENU menu, int id) {
    if (!menu) return "";
    // The first entry with the id wins. An unknown id or a null menu gives "".
    for (const MenuObject::Item& item : menu->commands)
        if (item.id == id) return item.text;
    return "";
}

bool PickMenuItem(HWND hWnd, int id) {
    if (!IsWindow(hWnd) || !hWnd->menu) return false;
    Fl_Menu_Item* item = FindItem(hWnd->menu, id);
    if (!item) return false;
    // picked() goes through the same callback as a mouse choice, so the mark handling and
    // WM_COMMAND happen just the same.
    hWnd->bar->picked(item);
    return true;
}

// ---- Accelerators ------------------------------------------------------------------

HACCEL CreateAcceleratorTable(const AccelDef* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    AccelTableObject* table = new AccelTableObject;
    // The entries are copied, so the caller's array need not outlive the table.
    table->entries.assign(entries, entries + count);
    return table;
}

bool DestroyAcceleratorTable(HACCEL table) {
    if (!table) return false;
    // The table is unset before deletion if it is the active one, so TranslateKey never reads it
    // afterwards.
    ForgetAccelerators(table);
    delete table;
    return true;
}

int FindAccelerator(HACCEL table, uint16_t key, uint8_t modifiers) {
    if (!table) return -1;
    // Shift, Ctrl and Alt must match exactly; FVIRTKEY is ignored and the first match wins. Ctrl+S
    // matches an FCONTROL 'S' entry, but Ctrl+Shift+S does not.
    uint8_t held = modifiers & (FSHIFT | FCONTROL | FALT);
    for (const AccelDef& entry : table->entries)
        if (entry.key == key && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == held) return entry.cmd;
    return -1;
}

}  // namespace plat
