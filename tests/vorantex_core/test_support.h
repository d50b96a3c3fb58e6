// Helpers shared by the engine-core tests: positions from square names, a
// snapshot of the whole position for before/after comparisons, a board
// consistency check, an independent derivation of the position keys and
// temporary folders.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "vorantex_core.h"

namespace vxtest {

using namespace vorantex;

// The cell of a square name ("c3" -> 28).
inline int CellOf(const char* name) { return CellTable[(name[0] - 'a') + ('8' - name[1]) * 8]; }

// The PositionString index of a cell.
inline int IndexOfCell(int cell) {
    for (int i = 0; i < 32; ++i)
        if (SquareOrder[i] == cell) return i;
    return -1;
}

// A PositionString with the given pieces on an otherwise empty board.
inline std::string PositionOf(std::initializer_list<const char*> whiteMen,
                              std::initializer_list<const char*> whiteKings,
                              std::initializer_list<const char*> blackMen,
                              std::initializer_list<const char*> blackKings, char side) {
    std::string s(32, '.');
    for (const char* n : whiteMen) s[IndexOfCell(CellOf(n))] = 'w';
    for (const char* n : whiteKings) s[IndexOfCell(CellOf(n))] = 'W';
    for (const char* n : blackMen) s[IndexOfCell(CellOf(n))] = 'b';
    for (const char* n : blackKings) s[IndexOfCell(CellOf(n))] = 'B';
    s += side;
    return s;
}

inline std::string CurrentPositionText() {
    char text[kPositionTextSize];
    PositionToText(text);
    return text;
}

inline std::string TextOf(const MoveRecord& m) {
    char text[kMoveTextSize];
    MoveToText(&m, text);
    return text;
}

// The texts of the records from first to the move stack's free pointer.
inline std::vector<std::string> TextsFrom(const MoveRecord* first) {
    std::vector<std::string> out;
    for (const MoveRecord* m = first; m < MoveStackFree; ++m) out.push_back(TextOf(*m));
    return out;
}

// Everything a make followed by its unmake must restore. List order may
// change, so each list is kept as a sorted set of cells.
struct Snapshot {
    uint32_t flags[kBoardCells];
    std::vector<int> white;
    std::vector<int> black;
    uint64_t key;
    int32_t material;
    uint8_t side;
    bool operator==(const Snapshot& o) const {
        return std::equal(flags, flags + kBoardCells, o.flags) && white == o.white && black == o.black &&
               key == o.key && material == o.material && side == o.side;
    }
};

inline Snapshot TakeSnapshot() {
    Snapshot s;
    for (int c = 0; c < kBoardCells; ++c) s.flags[c] = Board[c].flags;
    for (BoardCell** p = WhiteList; p < WhiteListEnd; ++p) s.white.push_back(CellIndex(*p));
    for (BoardCell** p = BlackList; p < BlackListEnd; ++p) s.black.push_back(CellIndex(*p));
    std::sort(s.white.begin(), s.white.end());
    std::sort(s.black.begin(), s.black.end());
    s.key = PositionKey;
    s.material = Material;
    s.side = SideToMove;
    return s;
}

// The material balance counted from the board.
inline int MaterialFromBoard() {
    int m = 0;
    for (int c = 0; c < kBoardCells; ++c) {
        const uint32_t f = Board[c].flags;
        const int v = (f & CellKing) ? kKingValue : kManValue;
        if (f & CellWhite) m += v;
        if (f & CellBlack) m -= v;
    }
    return m;
}

// The lists hold exactly the pieces on the board, each cell's slot points at
// its own entry, and off-board cells are untouched.
inline ::testing::AssertionResult BoardConsistent() {
    int pieces = 0;
    for (int c = 0; c < kBoardCells; ++c) {
        const uint32_t f = Board[c].flags;
        if (!IsPlayableCell(c)) {
            if (f != CellOff) return ::testing::AssertionFailure() << "off-board cell " << c << " has flags " << f;
            continue;
        }
        if (f == CellEmpty) continue;
        if (f != CellWhiteMan && f != CellWhiteKing && f != CellBlackMan && f != CellBlackKing)
            return ::testing::AssertionFailure() << "cell " << c << " has flags " << f;
        ++pieces;
        BoardCell** slot = Board[c].slot;
        const bool white = f & CellWhite;
        BoardCell** begin = white ? WhiteList : BlackList;
        BoardCell** end = white ? WhiteListEnd : BlackListEnd;
        if (slot < begin || slot >= end || *slot != &Board[c])
            return ::testing::AssertionFailure() << "cell " << c << " is not in its list";
    }
    const long listed = (WhiteListEnd - WhiteList) + (BlackListEnd - BlackList);
    if (listed != pieces) return ::testing::AssertionFailure() << listed << " listed, " << pieces << " on the board";
    return ::testing::AssertionSuccess();
}

// ---- An independent derivation of the keys ---------------------------------
// The lagged-Fibonacci generator written out again from its definition, and
// the key set drawn from it in the order the engine documents, so tests can
// check the engine's keys and build book files without trusting its code.

struct ReferenceGenerator {
    uint32_t s[55];
    int j = 54, k = 23;
    ReferenceGenerator() {
        static const uint32_t seed[55] = {
            0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
            0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
            0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
            0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
            0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
            0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
            0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15};
        std::copy(seed, seed + 55, s);
    }
    uint32_t Next() {
        const uint32_t r = s[j] + s[k];
        s[j] = r;
        k = k == 0 ? 54 : k - 1;
        j = j == 0 ? 54 : j - 1;
        return r;
    }
    uint64_t Next64() {
        const uint64_t lo = Next();
        return lo | (static_cast<uint64_t>(Next()) << 32);
    }
};

struct ReferenceKeys {
    uint64_t wm[45], bm[45], wk[45], bk[45], side;
    ReferenceKeys() {
        ReferenceGenerator g;
        for (int c = 0; c < 45; ++c) {
            wm[c] = g.Next64();
            bm[c] = g.Next64();
            wk[c] = g.Next64();
            bk[c] = g.Next64();
        }
        side = g.Next64();
    }
    // The key of a PositionString: every piece's key, and the side key when
    // White is to move.
    uint64_t KeyOf(const std::string& position) const {
        uint64_t key = 0;
        for (int i = 0; i < 32; ++i) {
            const int c = SquareOrder[i];
            switch (position[i]) {
                case 'w': key ^= wm[c]; break;
                case 'W': key ^= wk[c]; break;
                case 'b': key ^= bm[c]; break;
                case 'B': key ^= bk[c]; break;
                default: break;
            }
        }
        if (position.size() > 32 && position[32] == 'w') key ^= side;
        return key;
    }
};

// ---- Files --------------------------------------------------------------------

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorantex_core_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (made) path_ = made;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sets the engine up once per test program: table and keys, no learning file.
inline void InitEngineOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    AllocateHashTable(1);
    DrawZobristKeys();
}

}  // namespace vxtest
