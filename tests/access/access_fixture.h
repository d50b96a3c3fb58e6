// Test helpers for the database access library: a temporary run tree whose
// Program folder is the working folder (so "..\ED\" and "..\Engines\"
// resolve as in the host), the libraries loaded by path as the host and the
// engines load them, probe boards, and table sizes and indices computed here
// on their own (not with the library's index code).
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"
#include "tabelink.h"

namespace access_test {

namespace fs = std::filesystem;

// A run tree in a fresh temporary folder: Program (the working folder while
// the tree exists), ED, and Engines pointing at the build's Engines folder.
class RunTree {
public:
    RunTree() {
        std::string pattern = (fs::temp_directory_path() / "vorantex-access-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        fs::create_directories(root_ / "Program");
        fs::create_directories(root_ / "ED");
        fs::create_directory_symlink(VORANTEX_ENGINES_DIR, root_ / "Engines");
        previous_ = fs::current_path();
        fs::current_path(root_ / "Program");
    }
    ~RunTree() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        fs::remove_all(root_, ignored);
    }
    RunTree(const RunTree&) = delete;
    RunTree& operator=(const RunTree&) = delete;

    const fs::path& Root() const { return root_; }
    // The folder of a rule set, for example "Vorantex Pool"; created on demand.
    fs::path EdFolder(const std::string& name) const {
        fs::path folder = root_ / "ED" / name;
        fs::create_directories(folder);
        return folder;
    }
    void WriteFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(EdFolder(folder) / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + name);
    }

private:
    fs::path root_;
    fs::path previous_;
};

// Tabelink.dll from "..\Engines\", bound as the host binds it. The library
// stays loaded, as in the host.
inline GetEGDB_imp_t BindTabelink() {
    plat::LibraryHandle lib = plat::LoadLibrary("..\\Engines\\Tabelink.dll");
    if (!lib) throw std::runtime_error("cannot load Tabelink.dll: " + plat::LastLibraryError());
    GetEGDB_imp_t entry = plat::GetProc<GetEGDB_imp_t>(lib, "GetEGDB_imp");
    if (!entry) throw std::runtime_error("Tabelink.dll lacks GetEGDB_imp");
    return entry;
}

inline Tabelink* NewDatabase() {
    Tabelink* db = nullptr;
    BindTabelink()(&db);
    if (!db) throw std::runtime_error("GetEGDB_imp returned no object");
    return db;
}

inline int32_t Load(Tabelink* db, const char* rule) { return db->ops->Load(db, rule); }
inline int32_t Probe(Tabelink* db, const uint8_t* board) { return db->ops->GetResult(db, board, 0); }

// A probe board from (square, code) pairs; every other square empty.
struct Board {
    uint8_t b[32];
    Board(std::initializer_list<std::pair<int, uint8_t>> pieces) {
        for (uint8_t& c : b) c = EmptyProbeSquare;
        for (const auto& [square, code] : pieces) b[square] = code;
    }
    const uint8_t* data() const { return b; }
};

// C(n, k), computed here.
inline uint64_t Choose(int n, int k) {
    if (k < 0 || k > n) return 0;
    uint64_t r = 1;
    for (int i = 1; i <= k; ++i) r = r * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
    return r;
}

// Number of index values of a split and the length of its file.
inline uint64_t SplitSize(int wk, int bk, int wm, int bm) {
    const int m = wm + bm;
    return Choose(28, wm) * Choose(28, bm) * Choose(32 - m, wk) * Choose(32 - m - wk, bk);
}
inline size_t SplitBytes(int wk, int bk, int wm, int bm) {
    return static_cast<size_t>((SplitSize(wk, bk, wm, bm) + 3) / 4);
}

inline std::string FileName(int wk, int bk, int wm, int bm, const std::string& ext) {
    std::string name;
    for (int d : {wk + bk + wm + bm, wk, bk, wm, bm}) name += static_cast<char>('0' + d);
    return name + "." + ext;
}

// A table whose index x holds value(x), packed four values to a byte with
// the smallest index in the lowest two bits.
template <typename ValueOf>
std::vector<uint8_t> PackedTable(uint64_t size, ValueOf value) {
    std::vector<uint8_t> bytes(static_cast<size_t>((size + 3) / 4), 0);
    for (uint64_t x = 0; x < size; ++x) bytes[x / 4] |= static_cast<uint8_t>((value(x) & 3) << (2 * (x % 4)));
    return bytes;
}
inline std::vector<uint8_t> FilledTable(int wk, int bk, int wm, int bm, int value) {
    return PackedTable(SplitSize(wk, bk, wm, bm), [value](uint64_t) { return value; });
}

// Index of one king of the side to move on square a and one king of the
// other side on square b (split 21100): the other king's rank skips a.
inline uint32_t KingKingIndex(int a, int b) { return static_cast<uint32_t>(a * 31 + (b > a ? b - 1 : b)); }
// Index of a man of the side to move on square m (4..31) and a king of the
// other side on square k (split 20110): the king's rank skips the man.
inline uint32_t ManKingIndex(int m, int k) { return static_cast<uint32_t>((m - 4) * 31 + (k > m ? k - 1 : k)); }

}  // namespace access_test
