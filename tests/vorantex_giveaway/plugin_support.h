// The three Vorantex plug-ins as outside programs load them: through the
// platform layer, bound by name. Each build's file, names and rules; the
// engine interface and the board-array interface bound from a library; a
// run tree of the test's own; the board arrays of the board-array interface
// written out again for the tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "board_array.h"
#include "engine_interface.h"
#include "giveaway_rules.h"
#include "platform.h"
#include "plugin_binding.h"

namespace gaplug {

namespace fs = std::filesystem;

struct Build {
    const char* key;       // the VORANTEX_ENGINE_BUILD value
    const char* file;      // the built Vorantex.dll
    const char* name;      // EI_GetName
    const char* rule;      // the rule set asked of the database
    const char* learning;  // the learning file written at exit
    const char* book;      // the opening book read at initialisation
    garef::Rules rules;
    bool giveaway;
};

inline const Build kBuilds[] = {
    {"checkers", VORANTEX_CHECKERS_FILE, "Vorantex Checkers 1.13", "checkers", "Vorantex.lht",
     "Vorantex Checkers.bk", garef::Rules::English, false},
    {"russian_losers", VORANTEX_RUSSIAN_LOSERS_FILE, "Vorantex Losers 1.46", "russianlosers", "Vorantex Losers.lht",
     "Vorantex Losers.bk", garef::Rules::Russian, true},
    {"checkers_losers", VORANTEX_CHECKERS_LOSERS_FILE, "Vorantex Checkers Losers 1.13", "checkerslosers",
     "Vorantex Checkers Losers.lht", "Vorantex Checkers Losers.bk", garef::Rules::English, true},
};

inline void PrintTo(const Build& b, std::ostream* os) { *os << b.key; }

inline std::string BuildName(const ::testing::TestParamInfo<Build>& info) {
    std::string s;
    bool upper = true;
    for (const char* p = info.param.key; *p; ++p) {
        if (*p == '_') {
            upper = true;
            continue;
        }
        s += upper ? static_cast<char>(toupper(*p)) : *p;
        upper = false;
    }
    return s;
}

// ---- A loaded plug-in -------------------------------------------------------------------

// A private instance (a fresh copy: its own globals, first-call flag set)
// unless shared is true; true when every entry the plug-ins export is there.
struct Plugin : enginetest::BoundPlugin {
    bool Load(const char* path, bool shared = false) {
        return BoundPlugin::Load(path, !shared) && HasGameEntries() && EGDB && Ponder && PonderHit && Stop &&
               getmove && enginecommand;
    }
};

// ---- Board arrays -----------------------------------------------------------------------

// Element [x][y]: x the file (0 = a), y the rank (0 = rank 1); dark squares
// have x + y even.
struct BoardArray {
    int b[8][8];
    bool operator==(const BoardArray& o) const { return memcmp(b, o.b, sizeof b) == 0; }
};

inline bool Dark(int x, int y) { return (x + y) % 2 == 0; }

// Square i of a PositionString: rank 8 first, files a to h.
inline void SquareOfIndex(int i, int& x, int& y) {
    y = 7 - i / 4;
    x = (i % 4) * 2 + (y % 2 == 0 ? 0 : 1);
}

// The board array of a PositionString with the engine's codes; the light
// squares hold light (anything: the engine must leave them alone).
inline BoardArray ArrayOf(const std::string& position, int light = 0) {
    BoardArray a;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) a.b[x][y] = Dark(x, y) ? 0 : light;
    for (int i = 0; i < 32; ++i) {
        int x, y;
        SquareOfIndex(i, x, y);
        const char c = position[i];
        a.b[x][y] = c == 'w' ? 6 : c == 'W' ? 10 : c == 'b' ? 5 : c == 'B' ? 9 : 0;
    }
    return a;
}

// The PositionString of an array written by the engine (only its codes),
// with the given side to move; "" when a dark square holds another value.
inline std::string PositionOfArray(const BoardArray& a, char side) {
    std::string s(32, '.');
    for (int i = 0; i < 32; ++i) {
        int x, y;
        SquareOfIndex(i, x, y);
        switch (a.b[x][y]) {
            case 0: break;
            case 6: s[i] = 'w'; break;
            case 10: s[i] = 'W'; break;
            case 5: s[i] = 'b'; break;
            case 9: s[i] = 'B'; break;
            default: return "";
        }
    }
    return s + side;
}

// Whether after is one of the positions the side to move of before can
// reach in one move under the rules.
inline bool IsSuccessor(garef::Rules rules, const std::string& before, const std::string& after) {
    for (const garef::Move& m : garef::Moves(rules, before))
        if (m.after == after) return true;
    return false;
}

// ---- A run tree of the test's own ------------------------------------------------------

// <tmp>/Program is the working folder, <tmp>/Engines beside it, so the
// engines' "..\Engines\" files (books, learning files) are the test's.
class TempRunTree {
public:
    TempRunTree() {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) oldDir_ = cwd;
        root_ = fs::temp_directory_path() /
                ("vorantex_giveaway_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        fs::create_directories(root_ / "Program");
        fs::create_directories(root_ / "Engines");
        ok_ = chdir((root_ / "Program").c_str()) == 0;
    }
    ~TempRunTree() {
        if (!oldDir_.empty() && chdir(oldDir_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldDir_;
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    bool Ok() const { return ok_; }
    fs::path Engines() const { return root_ / "Engines"; }

private:
    std::string oldDir_;
    fs::path root_;
    bool ok_ = false;
};

}  // namespace gaplug
