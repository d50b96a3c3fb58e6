// The program's pictures, computed pixel by pixel.
#include "artwork.h"

#include <math.h>

#include <algorithm>

namespace plat {

namespace {

const double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

uint8_t Channel(double v) { return (uint8_t)std::clamp((int)lround(v), 0, 255); }

Colour Scale(Colour c, double f) { return {c.r * f, c.g * f, c.b * f}; }

Colour Mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool IsKing(PieceArt piece) { return piece == kArtWhiteKing || piece == kArtBlackKing; }
bool IsWhite(PieceArt piece) { return piece == kArtWhiteMan || piece == kArtWhiteKing; }

// The crown of a king in coordinates relative to the piece's radius
// (u to the right, v downwards, both -1..1).
bool InCrown(double u, double v) {
    if (u < -0.5 || u > 0.5) return false;
    if (v >= 0.12 && v <= 0.36) return true;  // the band
    if (v >= -0.06 && v < 0.12) return true;  // the body
    struct Spike {
        double u, v;
    };
    const Spike spikes[3] = {{-0.40, -0.42}, {0.0, -0.56}, {0.40, -0.42}};
    for (const Spike& s : spikes) {
        if (v < s.v || v >= -0.06) continue;
        double halfWidth = 0.18 * (v - s.v) / (-0.06 - s.v);
        if (fabs(u - s.u) <= halfWidth) return true;
    }
    return false;
}

// The colour of a piece at offset (dx, dy) from its centre, radius r; false
// outside the piece.
bool PieceColour(PieceArt piece, double dx, double dy, double r, Colour* out) {
    double d = sqrt(dx * dx + dy * dy);
    if (d > r) return false;
    Colour base = IsWhite(piece) ? Colour{238, 228, 205} : Colour{72, 42, 38};
    Colour edge = IsWhite(piece) ? Colour{120, 105, 85} : Colour{25, 12, 10};
    // Light from the upper left.
    double light = 1.0 + 0.16 * (-(dx + dy) / (r * 1.4142));
    Colour c = Scale(base, light);
    if (d > r - std::max(1.5, r * 0.1)) {
        c = edge;
    } else if (d > r * 0.64 && d < r * 0.74) {
        c = Scale(c, 0.8);  // the groove of the ring
    }
    if (IsKing(piece) && InCrown(dx / r, dy / r)) {
        Colour gold = IsWhite(piece) ? Colour{205, 145, 20} : Colour{240, 195, 50};
        c = Scale(gold, light);
    }
    *out = c;
    return true;
}

}  // namespace

std::vector<uint8_t> MakeBackgroundPattern() {
    std::vector<uint8_t> rgb(kPatternSize * kPatternSize * 3);
    const Colour dark{196, 168, 128};
    const Colour light{234, 214, 180};
    for (int y = 0; y < kPatternSize; ++y) {
        for (int x = 0; x < kPatternSize; ++x) {
            // Every term repeats after 128 pixels in both directions, so the
            // tiles join without seams: a wavy grain and a fine cross texture.
            double fx = 2 * kPi * x / (double)kPatternSize, fy = 2 * kPi * y / (double)kPatternSize;
            double grain = sin(4 * fx + 0.9 * sin(2 * fy) + 0.4 * sin(3 * fx + fy));
            double fine = 0.5 * sin(13 * fx + 7 * fy) + 0.5 * sin(11 * fy - 5 * fx);
            unsigned hash = (unsigned)(x * 73856093u) ^ (unsigned)(y * 19349663u);
            hash = (hash ^ (hash >> 13)) * 0x5bd1e995u;
            double noise = ((hash >> 8) & 0xFF) / 255.0 - 0.5;
            double t = std::clamp(0.5 + 0.35 * grain + 0.08 * fine + 0.08 * noise, 0.0, 1.0);
            Colour c = Mix(dark, light, t);
            uint8_t* p = &rgb[(y * kPatternSize + x) * 3];
            p[0] = Channel(c.r);
            p[1] = Channel(c.g);
            p[2] = Channel(c.b);
        }
    }
    return rgb;
}

std::vector<uint8_t> MakePieceBitmap(PieceArt piece) {
    const int w = kPieceBitmapWidth, h = kPieceBitmapHeight, half = kPieceBitmapWidth / 2;
    std::vector<uint8_t> rgb(w * h * 3, 0);
    // The mask half starts white (transparent).
    for (int y = 0; y < h; ++y)
        for (int x = half; x < w; ++x)
            for (int k = 0; k < 3; ++k) rgb[(y * w + x) * 3 + k] = 255;
    const double radius = 21, centre = 25;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < half; ++x) {
            Colour c;
            if (!PieceColour(piece, x + 0.5 - centre, y + 0.5 - centre, radius, &c)) continue;
            uint8_t* p = &rgb[(y * w + x) * 3];
            // Inside the piece: never pure black, so the image is never
            // mistaken for its black surroundings.
            p[0] = std::max<uint8_t>(Channel(c.r), 1);
            p[1] = Channel(c.g);
            p[2] = Channel(c.b);
            int maskX = kPieceMaskColumn + x;
            if (maskX < w) {
                uint8_t* m = &rgb[(y * w + maskX) * 3];
                m[0] = m[1] = m[2] = 0;
            }
        }
    }
    return rgb;
}

std::vector<uint8_t> MakePieceCursor(PieceArt piece) {
    const int n = kCursorSize;
    std::vector<uint8_t> rgba(n * n * 4, 0);
    const double radius = 13.5, centre = n / 2.0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            Colour c;
            if (!PieceColour(piece, x + 0.5 - centre, y + 0.5 - centre, radius, &c)) continue;
            uint8_t* p = &rgba[(y * n + x) * 4];
            p[0] = Channel(c.r);
            p[1] = Channel(c.g);
            p[2] = Channel(c.b);
            p[3] = 255;
        }
    }
    return rgba;
}

std::vector<uint8_t> MakeAboutPicture() {
    const int w = kAboutWidth, h = kAboutHeight, cell = 12;
    const int left = (w - 8 * cell) / 2, top = (h - 4 * cell) / 2;
    std::vector<uint8_t> rgb(w * h * 3);
    const Colour frame{150, 110, 60};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Colour c = frame;
            int cx = (x - left) / cell, cy = (y - top) / cell;
            if (x >= left && y >= top && cx < 8 && cy < 4) {
                bool dark = (cx + cy) % 2 == 1;
                c = dark ? Colour{100, 100, 100} : Colour{200, 200, 200};
                // A white king and a black man facing each other.
                double px = x + 0.5 - (left + cell * 2.5), py = y + 0.5 - (top + cell * 1.5);
                double qx = x + 0.5 - (left + cell * 5.5), qy = y + 0.5 - (top + cell * 2.5);
                Colour piece;
                if (PieceColour(kArtWhiteKing, px, py, cell * 0.45, &piece)) c = piece;
                if (PieceColour(kArtBlackMan, qx, qy, cell * 0.45, &piece)) c = piece;
            }
            uint8_t* p = &rgb[(y * w + x) * 3];
            p[0] = Channel(c.r);
            p[1] = Channel(c.g);
            p[2] = Channel(c.b);
        }
    }
    return rgb;
}

}  // namespace plat
