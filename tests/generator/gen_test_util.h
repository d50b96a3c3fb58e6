// Helpers shared by the generator's tests: a fresh working folder, capture of
// standard output, positions on the generator's board.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board_model.h"
#include "gen_board.h"
#include "reference_rules.h"

namespace gentest {

// A new empty folder under /tmp that becomes the working folder while the
// object lives, and is removed afterwards.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/gen_test_XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_, previous_;
};

// An existing folder that is the working folder while the object lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// Sends standard output to a file until Stop(), which returns what was written.
class StdoutCapture {
public:
    StdoutCapture() {
        fflush(stdout);
        char pattern[] = "/tmp/gen_test_out_XXXXXX";
        const int fd = mkstemp(pattern);
        file_ = pattern;
        saved_ = dup(1);
        dup2(fd, 1);
        close(fd);
    }
    ~StdoutCapture() { Stop(); }
    std::string Stop() {
        if (saved_ >= 0) {
            fflush(stdout);
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
            std::ifstream in(file_, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            text_ = ss.str();
            std::filesystem::remove(file_);
        }
        return text_;
    }

private:
    std::string file_, text_;
    int saved_ = -1;
};

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Puts a position (32 characters in square order, white to move) on the
// calling thread's board, pieces added in ascending cell order.
inline void SetBoard(const ref::Position& p) {
    ClearBoard();
    for (int s = 0; s < 32; ++s) {
        const int cell = SquareOrder[s];
        switch (p.sq[s]) {
            case 'w': PlaceWhitePiece(cell, CellWhiteMan); break;
            case 'W': PlaceWhitePiece(cell, CellWhiteKing); break;
            case 'b': PlaceBlackPiece(cell, CellBlackMan); break;
            case 'B': PlaceBlackPiece(cell, CellBlackKing); break;
            default: break;
        }
    }
}

// The board as 32 characters in square order.
inline ref::Position BoardPosition() {
    ref::Position p = ref::EmptyPosition();
    for (int s = 0; s < 32; ++s) {
        const uint32_t f = Board[SquareOrder[s]].flags;
        if (f & CellWhite) p.sq[s] = (f & CellKing) ? 'W' : 'w';
        if (f & CellBlack) p.sq[s] = (f & CellKing) ? 'B' : 'b';
    }
    return p;
}

// A position with pieces on the given cells.
struct Piece {
    int cell;
    char kind;
};
inline ref::Position PositionOf(std::initializer_list<Piece> pieces) {
    ref::Position p = ref::EmptyPosition();
    for (const Piece& pc : pieces) {
        for (int s = 0; s < 32; ++s)
            if (SquareOrder[s] == pc.cell) p.sq[s] = pc.kind;
    }
    return p;
}

}  // namespace gentest
