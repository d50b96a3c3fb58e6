/*
 * Converts between generated moves and host move texts. A parsed text is matched against a move
 * list by origin, landing square and the set of captured squares, so the order in which captures
 * are written does not affect the match.
 */
#include "move_text.h"

#include <stdio.h>
#include <string.h>

namespace quintarr {

int MoveToText(const Move& m, char* out, std::size_t size) {
    if (!out || size == 0) return -1;
    out[0] = 0;
    std::size_t length = 0;
    auto append = [&](const char* piece) {
        const std::size_t n = strlen(piece);
        // The + 1 keeps room for the NUL; when a piece does not fit, out is emptied and -1 is
        // returned.
        if (length + n + 1 > size) return false;
        memcpy(out + length, piece, n + 1);
        length += n;
        return true;
    };
    bool ok = append(kTables.squareNames[m.path.from]);
    for (int k = 0; ok && k < m.path.count; ++k) ok = append(":") && append(kTables.squareNames[m.path.captured[k]]);
    if (ok && m.path.count > 0) ok = append(":");
    if (ok) ok = append(kTables.squareNames[m.path.to]);
    if (!ok) {
        out[0] = 0;
        return -1;
    }
    return static_cast<int>(length);
}

namespace {

int SquareNumber(const char* name) {
    const Mask bit = SquareFromName(name);
    return bit ? BitIndex(bit) : -1;
}

}  // namespace

bool ReadMoveText(const char* text, MoveTextKey* key) {
    if (!text) return false;
    // strnlen stops after 121 characters, so a longer text is refused without scanning further.
    const std::size_t len = strnlen(text, kMaxMoveTextLength + 1);
    if (len < 4 || len > kMaxMoveTextLength) return false;
    const int from = SquareNumber(text), to = SquareNumber(text + len - 2);
    if (from < 0 || to < 0) return false;
    Mask captured = 0;
    if (len > 5 && text[2] == ':' && text[5] == ':') {
        // Each captured square sits two characters before a colon, from index 5 on. "c3:d4:e5"
        // reads d4 at index 3, then stops at index 8 = len, which leaves e5 as the landing square.
        for (std::size_t pos = 5; pos < len && text[pos] == ':'; pos += 3) {
            const int square = SquareNumber(text + pos - 2);
            if (square < 0) return false;
            captured |= Mask{1} << square;
        }
    }
    *key = MoveTextKey{from, to, captured};
    return true;
}

int FindMove(const MoveList& list, const MoveTextKey& key) {
    for (int i = 0; i < list.Size(); ++i) {
        const MovePath& path = list[i].path;
        if (path.from != key.from || path.to != key.to) continue;
        Mask captured = 0;
        for (int k = 0; k < path.count; ++k) captured |= Mask{1} << path.captured[k];
        if (captured == key.captured) return i;
    }
    return -1;
}

}  // namespace quintarr
