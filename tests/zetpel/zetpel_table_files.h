// Table files for the Zetpel tests: a temporary run tree (Program/ as the
// working folder, ED/Zetpel/ beside it), little-endian value files, and the
// writer that fills the three tables' exact layouts from the independent
// reference solver of the test tree (tests/generator/reference_rules.h).
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reference_rules.h"

namespace zt {

// A run tree in a temporary folder, made the working folder while it lives.
class TempRunTree {
public:
    TempRunTree() {
        char pattern[] = "/tmp/zetpel_testXXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/Program");
        std::filesystem::create_directories(root_ + "/ED/Zetpel");
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ + "/Program");
    }
    ~TempRunTree() {
        std::filesystem::current_path(saved_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string TablePath(const char* name) const { return root_ + "/ED/Zetpel/" + name; }
    void RemoveTableFolder() const { std::filesystem::remove_all(root_ + "/ED/Zetpel"); }

private:
    std::string root_;
    std::filesystem::path saved_;
};

inline void WriteValues(const std::string& path, const std::vector<int32_t>& values) {
    FILE* f = fopen(path.c_str(), "wb");
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
        fwrite(b, 1, 4, f);
    }
    fclose(f);
}

// Values in each file's loop order, from a function of the loop variables.
inline std::vector<int32_t> KingVsManValues(const std::function<int32_t(int side, int king, int man)>& value) {
    std::vector<int32_t> v;
    for (int side = 0; side < 2; ++side)
        for (int king = 0; king < 32; ++king)
            for (int man = 0; man < 28; ++man) v.push_back(value(side, king, man));
    return v;
}
inline std::vector<int32_t> ManVsManValues(const std::function<int32_t(int side, int white, int black)>& value) {
    std::vector<int32_t> v;
    for (int side = 0; side < 2; ++side)
        for (int white = 4; white < 32; ++white)
            for (int black = 0; black < 28; ++black) v.push_back(value(side, white, black));
    return v;
}
struct E3Fields {
    int king1, kingLone, king2, square1, squareLone, square2, side;
};
inline std::vector<int32_t> TwoVsOneValues(const std::function<int32_t(const E3Fields&)>& value) {
    std::vector<int32_t> v;
    v.reserve(1 << 19);
    for (int k1 = 1; k1 >= 0; --k1)
        for (int kl = 1; kl >= 0; --kl)
            for (int k2 = 1; k2 >= 0; --k2)
                for (int s1 = 0; s1 < 32; ++s1)
                    for (int sl = 0; sl < 32; ++sl)
                        for (int s2 = 0; s2 < 32; ++s2)
                            for (int side = 0; side < 2; ++side) v.push_back(value({k1, kl, k2, s1, sl, s2, side}));
    return v;
}

// True values of Russian endings of up to three pieces, from White's point
// of view: a win is 20000 less the plies to its end, a loss the negative,
// a draw 0.
class ReferenceTables {
public:
    ReferenceTables() : solver_(ref::Rules{ref::Moves::Russian, false}, 3, true) { solver_.Solve(); }

    // board: 'w' White men moving towards squares 0..3 (rank 8).
    int32_t Value(const ref::Position& board, bool whiteToMove) const {
        for (int s = 0; s < 32; ++s) {
            if (board.sq[s] == 'w' && s < 4) return 0;   // a man on its crowning row cannot occur
            if (board.sq[s] == 'b' && s >= 28) return 0;
        }
        const ref::Position p = whiteToMove ? board : ref::Flip(board);
        const ref::Value v = solver_.ValueOf(p);
        const int plies = solver_.PliesOf(p);
        const int32_t score = v == ref::Win ? 20000 - plies : v == ref::Loss ? -(20000 - plies) : 0;
        return whiteToMove ? score : -score;
    }
    int32_t Value(const std::string& positionText) const {
        return Value(ref::PositionFromText(positionText.c_str()), positionText.size() > 32 && positionText[32] == 'w');
    }
    const ref::Solver& Solver() const { return solver_; }

    // The three files into the run tree's ED/Zetpel folder.
    void Write(const TempRunTree& tree) const {
        WriteValues(tree.TablePath("EK1vs1.egt"), KingVsManValues([&](int side, int king, int man) {
                        return Pieces({{king, 'W'}, {man, 'b'}}, side == 1);
                    }));
        WriteValues(tree.TablePath("E1vs1.egt"), ManVsManValues([&](int side, int white, int black) {
                        return Pieces({{white, 'w'}, {black, 'b'}}, side == 1);
                    }));
        WriteValues(tree.TablePath("E3.egt"), TwoVsOneValues([&](const E3Fields& f) {
                        return Pieces({{f.square1, f.king1 ? 'W' : 'w'},
                                       {f.squareLone, f.kingLone ? 'B' : 'b'},
                                       {f.square2, f.king2 ? 'W' : 'w'}},
                                      f.side == 1);
                    }));
    }

private:
    int32_t Pieces(std::initializer_list<std::pair<int, char>> placed, bool whiteToMove) const {
        ref::Position p = ref::EmptyPosition();
        for (const auto& [square, kind] : placed) {
            if (p.sq[square] != '.') return 0;  // two pieces on one square cannot occur
            p.sq[square] = kind;
        }
        return Value(p, whiteToMove);
    }

    ref::Solver solver_;
};

}  // namespace zt
