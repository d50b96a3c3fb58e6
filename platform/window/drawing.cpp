// Drawing contexts, surfaces, brushes, pens and bitmaps. Every drawing call
// draws into an X pixmap: the window's surface or a bitmap.
#include <stdio.h>

#include <algorithm>

#include "window_internal.h"

namespace plat {

namespace {

// Defaults for new contexts and for a null selection; DeleteObject refuses to free them.
BrushObject whiteBrush{RGB(255, 255, 255), nullptr};
PenObject blackPen{PS_SOLID, 1, RGB(0, 0, 0)};

// The layer's own graphics context for its pixmaps (same depth as the
// visual); raster operations and tiling are set on it only for one call.
GC ownGc = nullptr;

// Created once, from the first drawable passed, and then shared by all pixmaps. With graphics
// exposures off, XCopyArea sends no expose events.
GC OwnGc(Fl_Offscreen drawable) {
    if (!ownGc) {
        ownGc = XCreateGC(fl_display, drawable, 0, nullptr);
        XSetGraphicsExposures(fl_display, ownGc, False);
    }
    return ownGc;
}

void SetColor(COLORREF color) { fl_color((uchar)GetRValue(color), (uchar)GetGValue(color), (uchar)GetBValue(color)); }

// Fills device rectangle (x, y, w, h) of the current drawable with a brush.
void FillDevice(int x, int y, int w, int h, HBRUSH brush) {
    // Empty or negative sizes draw nothing.
    if (w <= 0 || h <= 0) return;
    if (!brush) brush = &whiteBrush;
    if (brush->pattern) {
        Fl_Offscreen tile = BitmapPixmap(brush->pattern);
        if (tile) {
            XSetFillStyle(fl_display, fl_gc, FillTiled);
            XSetTile(fl_display, fl_gc, tile);
            XSetTSOrigin(fl_display, fl_gc, 0, 0);
            XFillRectangle(fl_display, fl_window, fl_gc, x, y, (unsigned)w, (unsigned)h);
            XSetFillStyle(fl_display, fl_gc, FillSolid);
            return;
        }
    }
    SetColor(brush->color);
    fl_rectf(x, y, w, h);
}

// Counts the mask's trailing zero bits: 0xFF00 gives 8, and an empty mask gives 0.
int MaskShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The largest value of the channel: 0xFF00 gives 255 and 0xF800 gives 31. An empty mask gives 1,
// so ReadDrawable never divides by zero.
int MaskMax(unsigned long mask) { return mask ? (int)(mask >> MaskShift(mask)) : 1; }

}  // namespace

// ---- Scopes and surfaces --------------------------------------------------------

DrawableScope::DrawableScope(Fl_Offscreen drawable) {
    savedWindow_ = fl_window;
    savedGc_ = fl_gc;
    savedSurface_ = Fl_Surface_Device::surface();
    fl_window = drawable;
    fl_gc = OwnGc(drawable);
    Fl_Display_Device::display_device()->set_current();
    fl_push_no_clip();
}

DrawableScope::~DrawableScope() {
    fl_pop_clip();
    fl_window = savedWindow_;
    savedSurface_->set_current();
    fl_gc = savedGc_;
}

// Keeps the surface at the client size, at least 1x1. A resize makes a new, erased surface, whose
// old contents are lost, so needsPaint is set.
void EnsureSurface(HWND hWnd) {
    if (!hWnd || !hWnd->client || hWnd->destroyed) return;
    int w = std::max(hWnd->client->w(), 1);
    int h = std::max(hWnd->client->h(), 1);
    if (hWnd->surface && w == hWnd->surfaceWidth && h == hWnd->surfaceHeight) return;
    FreeSurface(hWnd);
    hWnd->surface = fl_create_offscreen(w, h);
    hWnd->surfaceWidth = w;
    hWnd->surfaceHeight = h;
    hWnd->needsPaint = true;
    EraseSurface(hWnd);
}

void FreeSurface(HWND hWnd) {
    if (hWnd->surface) fl_delete_offscreen(hWnd->surface);
    hWnd->surface = 0;
    hWnd->surfaceWidth = hWnd->surfaceHeight = 0;
}

// Fills the whole surface with the window's background brush (white when null) and clears
// needsErase.
void EraseSurface(HWND hWnd) {
    if (!hWnd->surface) return;
    DrawableScope scope(hWnd->surface);
    FillDevice(0, 0, hWnd->surfaceWidth, hWnd->surfaceHeight, hWnd->background);
    hWnd->needsErase = false;
}

// The RGB pixels are uploaded once, on first use; later drawing through a memory context changes
// this pixmap, not bitmap->rgb.
Fl_Offscreen BitmapPixmap(HBITMAP bitmap) {
    if (!bitmap) return 0;
    if (!bitmap->pixmap) {
        bitmap->pixmap = fl_create_offscreen(bitmap->width, bitmap->height);
        DrawableScope scope(bitmap->pixmap);
        fl_draw_image(bitmap->rgb.data(), 0, 0, bitmap->width, bitmap->height, 3);
    }
    return bitmap->pixmap;
}

// On failure, the size is 0x0 and 0 is returned, as for a memory context without a bitmap. A
// window context makes sure its surface exists first.
Fl_Offscreen ContextDrawable(HDC dc, int* width, int* height) {
    *width = *height = 0;
    if (!dc) return 0;
    if (dc->kind == DrawContext::kMemory) {
        if (!dc->bitmap) return 0;
        *width = dc->bitmap->width;
        *height = dc->bitmap->height;
        return BitmapPixmap(dc->bitmap);
    }
    if (!IsWindow(dc->window)) return 0;
    EnsureSurface(dc->window);
    *width = dc->window->surfaceWidth;
    *height = dc->window->surfaceHeight;
    return dc->window->surface;
}

// Returns nothing unless the whole rectangle lies inside the drawable. Each pixel is scaled to
// 0..255 through the visual's masks: for example, a 5-bit red of 16 gives 16 * 255 / 31 = 131.
std::vector<uint8_t> ReadDrawable(unsigned long drawable, int x, int y, int width, int height) {
    std::vector<uint8_t> rgb;
    if (!drawable || width <= 0 || height <= 0) return rgb;
    Window root;
    int gx, gy;
    unsigned gw, gh, border, depth;
    if (!XGetGeometry(fl_display, drawable, &root, &gx, &gy, &gw, &gh, &border, &depth)) return rgb;
    if (x < 0 || y < 0 || x + width > (int)gw || y + height > (int)gh) return rgb;
    XImage* image = XGetImage(fl_display, drawable, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image) return rgb;
    Visual* visual = fl_visual->visual;
    int rs = MaskShift(visual->red_mask), gs = MaskShift(visual->green_mask), bs = MaskShift(visual->blue_mask);
    int rm = MaskMax(visual->red_mask), gm = MaskMax(visual->green_mask), bm = MaskMax(visual->blue_mask);
    rgb.resize((size_t)width * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            unsigned long pixel = XGetPixel(image, col, row);
            uint8_t* out = &rgb[((size_t)row * width + col) * 3];
            out[0] = (uint8_t)(((pixel & visual->red_mask) >> rs) * 255 / rm);
            out[1] = (uint8_t)(((pixel & visual->green_mask) >> gs) * 255 / gm);
            out[2] = (uint8_t)(((pixel & visual->blue_mask) >> bs) * 255 / bm);
        }
    }
    XDestroyImage(image);
    return rgb;
}

// Reads the window on screen, not the surface. Fl::flush and XSync first make the server finish
// the drawing that is still pending.
std::vector<uint8_t> ReadClientPixels(HWND hWnd, int x, int y, int width, int height) {
    if (!IsWindow(hWnd) || !hWnd->widget->shown() || !hWnd->client) return {};
    Fl::flush();
    XSync(fl_display, False);
    return ReadDrawable(fl_xid(hWnd->widget), hWnd->client->x() + x, hWnd->client->y() + y, width, height);
}

std::vector<uint8_t> ReadSurfacePixels(HWND hWnd, int x, int y, int width, int height) {
    if (!IsWindow(hWnd)) return {};
    EnsureSurface(hWnd);
    XSync(fl_display, False);
    return ReadDrawable(hWnd->surface, x, y, width, height);
}

// Writes the whole client area as a binary PPM (P6). It returns false when the read is empty or
// the path is null, and when opening, writing or closing fails.
bool SaveClientImage(HWND hWnd, const char* path) {
    RECT rect;
    GetClientRect(hWnd, &rect);
    std::vector<uint8_t> rgb = ReadClientPixels(hWnd, 0, 0, rect.right, rect.bottom);
    if (rgb.empty() || !path) return false;
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    fprintf(file, "P6\n%d %d\n255\n", rect.right, rect.bottom);
    bool ok = fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    return fclose(file) == 0 && ok;
}

// ---- Contexts -------------------------------------------------------------------

HDC BeginPaint(HWND hWnd) {
    if (!IsWindow(hWnd)) return nullptr;
    EnsureSurface(hWnd);
    if (hWnd->needsErase) EraseSurface(hWnd);
    HDC dc = GetDC(hWnd);
    if (dc) dc->painting = true;
    return dc;
}

void EndPaint(HWND hWnd, HDC dc) { ReleaseDC(hWnd, dc); }

// Only top-level windows get a context; each call allocates one, which ReleaseDC frees.
HDC GetDC(HWND hWnd) {
    if (!IsWindow(hWnd) || hWnd->kind != WindowObject::kTopLevel) return nullptr;
    DrawContext* dc = new DrawContext;
    dc->kind = DrawContext::kWindow;
    dc->window = hWnd;
    dc->pen = &blackPen;
    dc->brush = &whiteBrush;
    return dc;
}

// FL_DAMAGE_USER1 marks the client area for a redraw that copies the surface to the screen.
int ReleaseDC(HWND hWnd, HDC dc) {
    if (!dc) return 0;
    // Outside a paint the new drawing reaches the screen at the next copy of
    // the surface; a paint copies it itself.
    if (!dc->painting && IsWindow(hWnd) && hWnd->client) hWnd->client->damage(FL_DAMAGE_USER1);
    delete dc;
    return 1;
}

// The argument is ignored; the context draws nowhere until a bitmap is selected into it.
HDC CreateCompatibleDC(HDC) {
    DrawContext* dc = new DrawContext;
    dc->kind = DrawContext::kMemory;
    dc->pen = &blackPen;
    dc->brush = &whiteBrush;
    return dc;
}

bool DeleteDC(HDC dc) {
    delete dc;
    return dc != nullptr;
}

// The origin is added to every coordinate this context draws at.
void SetViewportOrgEx(HDC dc, int x, int y, void*) {
    if (!dc) return;
    dc->originX = x;
    dc->originY = y;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc) return 0;
    COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return 0;
    COLORREF previous = dc->bkColor;
    dc->bkColor = color;
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    if (!dc) return 0;
    int previous = dc->bkMode;
    // Every mode other than TRANSPARENT is stored as OPAQUE.
    dc->bkMode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE;
    return previous;
}

// ---- Drawing calls ----------------------------------------------------------------

bool TextOut(HDC dc, int x, int y, const char* text, int length) {
    int w, h;
    Fl_Offscreen target = ContextDrawable(dc, &w, &h);
    if (!target || !text) return false;
    if (length < 0) length = (int)strlen(text);
    DrawableScope scope(target);
    SelectDefaultFont();
    int dx = x + dc->originX, dy = y + dc->originY;
    if (dc->bkMode == OPAQUE) {
        SetColor(dc->bkColor);
        fl_rectf(dx, dy, (int)(fl_width(text, length) + 0.5), fl_height());
    }
    SetColor(dc->textColor);
    fl_draw(text, length, dx, dy + fl_height() - fl_descent());
    return true;
}

// The width is rounded to the nearest pixel, as in TextOut's background box.
int TextWidth(HDC, const char* text) {
    if (!text || !WindowSystemReady()) return 0;
    SelectDefaultFont();
    return (int)(fl_width(text) + 0.5);
}

int TextHeight(HDC) {
    if (!WindowSystemReady()) return 0;
    SelectDefaultFont();
    return fl_height();
}

// The rectangle's right and bottom are exclusive, and an empty rectangle draws nothing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    int w, h;
    Fl_Offscreen target = ContextDrawable(dc, &w, &h);
    if (!target || !rect) return 0;
    DrawableScope scope(target);
    FillDevice(rect->left + dc->originX, rect->top + dc->originY, rect->right - rect->left, rect->bottom - rect->top,
               brush);
    return 1;
}

// Fills with the brush, then draws the pen's border inside the rectangle. The pen width is clamped
// to 1..half the size (rounded up): for example, a 5x3 rectangle with a pen width of 4 gets min(4,
// 3, 2) = 2. A null pen draws 1 pixel in colour 0.
bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    int w, h;
    Fl_Offscreen target = ContextDrawable(dc, &w, &h);
    if (!target) return false;
    int x = left + dc->originX, y = top + dc->originY;
    int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0) return true;
    DrawableScope scope(target);
    FillDevice(x, y, width, height, dc->brush);
    int pw = std::max(dc->pen ? dc->pen->width : 1, 1);
    pw = std::min({pw, (width + 1) / 2, (height + 1) / 2});
    SetColor(dc->pen ? dc->pen->color : 0);
    fl_rectf(x, y, width, pw);
    fl_rectf(x, y + height - pw, width, pw);
    fl_rectf(x, y, pw, height);
    fl_rectf(x + width - pw, y, pw, height);
    return true;
}

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, uint32_t rop) {
    int dw, dh, sw, sh;
    Fl_Offscreen target = ContextDrawable(dst, &dw, &dh);
    Fl_Offscreen source = ContextDrawable(src, &sw, &sh);
    if (!target || !source) return false;
    int dx = x + dst->originX, dy = y + dst->originY;
    int sx = srcX + src->originX, sy = srcY + src->originY;
    // Only the part of the source rectangle inside the source is combined.
    if (sx < 0) {
        dx -= sx;
        width += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        height += sy;
        sy = 0;
    }
    // Cuts the right and bottom edges to the source size.
    width = std::min(width, sw - sx);
    height = std::min(height, sh - sy);
    if (width <= 0 || height <= 0) return true;
    // SRCAND ANDs, SRCPAINT ORs, and every other code copies.
    int function = rop == SRCAND ? GXand : rop == SRCPAINT ? GXor : GXcopy;
    GC gc = OwnGc(target);
    // Removes any clip left on the shared GC by FLTK drawing, so the whole area is written.
    XSetClipMask(fl_display, gc, None);
    XSetFunction(fl_display, gc, function);
    XCopyArea(fl_display, source, target, gc, sx, sy, (unsigned)width, (unsigned)height, dx, dy);
    // Back to copy mode, so later FLTK drawing on this GC isn't combined.
    XSetFunction(fl_display, gc, GXcopy);
    return true;
}

// ---- Objects ------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color) { return new BrushObject{color, nullptr}; }

// The brush doesn't own the bitmap: DeleteObject on the brush leaves the bitmap, which must
// outlive every fill with the brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    if (!bitmap) return nullptr;
    return new BrushObject{0, bitmap};
}

// The width is at least 1; the drawing calls here read only the width and colour, not the style.
HPEN CreatePen(int style, int width, COLORREF color) { return new PenObject{style, std::max(width, 1), color}; }

// Copies width * height * 3 bytes from rgb; the pixmap is made on first use by BitmapPixmap.
HBITMAP CreateBitmapFromRGB(int width, int height, const uint8_t* rgb) {
    if (width <= 0 || height <= 0 || !rgb) return nullptr;
    BitmapObject* bitmap = new BitmapObject;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->rgb.assign(rgb, rgb + (size_t)width * height * 3);
    return bitmap;
}

void GetBitmapSize(HBITMAP bitmap, int* width, int* height) {
    if (width) *width = bitmap ? bitmap->width : 0;
    if (height) *height = bitmap ? bitmap->height : 0;
}

// A null pen selects the default black pen; the previous pen is returned so it can be selected
// back.
HPEN SelectObject(HDC dc, HPEN pen) {
    if (!dc) return nullptr;
    HPEN previous = dc->pen;
    dc->pen = pen ? pen : &blackPen;
    return previous;
}

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    if (!dc) return nullptr;
    HBRUSH previous = dc->brush;
    dc->brush = brush ? brush : &whiteBrush;
    return previous;
}

// Only memory contexts take a bitmap; a window context returns null and keeps drawing to its
// surface.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    if (!dc || dc->kind != DrawContext::kMemory) return nullptr;
    HBITMAP previous = dc->bitmap;
    dc->bitmap = bitmap;
    return previous;
}

bool DeleteObject(HPEN pen) {
    if (!pen || pen == &blackPen) return false;
    delete pen;
    return true;
}

bool DeleteObject(HBRUSH brush) {
    if (!brush || brush == &whiteBrush) return false;
    delete brush;
    return true;
}

// The pixmap is freed only while the window system is ready.
bool DeleteObject(HBITMAP bitmap) {
    if (!bitmap) return false;
    if (bitmap->pixmap && WindowSystemReady()) fl_delete_offscreen(bitmap->pixmap);
    delete bitmap;
    return true;
}

}  // namespace plat
