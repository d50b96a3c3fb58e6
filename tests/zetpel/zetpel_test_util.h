// Helpers shared by the Zetpel tests: the engine's position and moves seen
// through the shared reference's types, and standard-output capture.
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "board.h"
#include "draughts_reference.h"
#include "stdout_capture.h"

namespace zt {

// 8x8 index (row 0 = rank 8, column 0 = file a) of an engine cell.
inline int Square64(int cell) { return (10 - zetpel::RankOf(cell) - 2) * 8 + zetpel::FileOf(cell) - 1; }

// The engine's position as a position text, read from its board cells.
inline std::string EnginePositionText() {
    std::string s;
    for (int i = 0; i < 32; ++i) {
        const zetpel::Cell& c = zetpel::board[zetpel::kSquareCell[i]];
        if (c.content == zetpel::kEmpty) {
            s += '.';
        } else {
            const bool king = zetpel::pieces[c.content][c.index].king;
            s += c.content == zetpel::kWhite ? (king ? 'W' : 'w') : (king ? 'B' : 'b');
        }
    }
    s += zetpel::sideToMove == zetpel::kWhite ? 'w' : 'b';
    return s;
}

// A move record of the current position in the reference's form.
inline rref::Move ToReference(const zetpel::ZetpelMoveRecord& m) {
    rref::Move r;
    r.from = Square64(m.from);
    r.to = Square64(m.to);
    const int opponent = 1 - zetpel::sideToMove;
    for (int k = 0; k < zetpel::kMaxCaptures && m.captured[k]; ++k)
        r.taken.push_back(Square64(zetpel::pieces[opponent][m.captured[k]].cell));
    r.crowned = m.promotion != 0;
    return r;
}

// Position text from pieces given by square name and kind ("c3w", "h8B").
inline std::string Position(std::initializer_list<const char*> placed, char side) {
    std::string s(32, '.');
    for (const char* p : placed) s[zetpel::SquareIndexOf(zetpel::CellOfName(p))] = p[2];
    return s + side;
}

inline std::vector<std::string> RootMoveTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < zetpel::RootMoveCount(); ++i) out.push_back(rref::MoveText(ToReference(zetpel::moveStack[i])));
    return out;
}

}  // namespace zt
