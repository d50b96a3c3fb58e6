// Helpers of the host board tests: positions from square names, the move
// list as texts, and a check that board and piece lists agree.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "game_record.h"
#include "highlight.h"
#include "match_state.h"
#include "rules.h"

namespace hbt {

// The PositionString index of a square name ("c3" -> 21).
inline int SquareIndex(const char* name) {
    int cell = CellTable[(name[0] - 'a') + ('8' - name[1]) * 8];
    for (int i = 0; i < 32; ++i) {
        if (SquareOrder[i] == cell) return i;
    }
    ADD_FAILURE() << "not a dark square: " << name;
    return 0;
}

inline int Cell(const char* name) { return SquareOrder[SquareIndex(name)]; }

// A PositionString from a position text with square names:
// "W:Wh6,Kc3:Bg7,c5" (side to move, White's pieces, Black's pieces; 'K'
// marks a king).
inline std::string PositionFromNames(const std::string& text) {
    std::string pos(32, '.');
    pos += (text[0] == 'W') ? 'w' : 'b';
    std::stringstream parts(text.substr(2));
    std::string part;
    while (std::getline(parts, part, ':')) {
        if (part.empty()) continue;
        bool white = part[0] == 'W';
        std::stringstream items(part.substr(1));
        std::string item;
        while (std::getline(items, item, ',')) {
            if (item.empty()) continue;
            bool king = item[0] == 'K';
            std::string name = king ? item.substr(1) : item;
            char c = white ? (king ? 'W' : 'w') : (king ? 'B' : 'b');
            pos[SquareIndex(name.c_str())] = c;
        }
    }
    return pos;
}

inline void SetPosition(const std::string& text) { PositionStringToBoard(PositionFromNames(text).c_str()); }

inline std::string CurrentPosition() {
    char out[kPositionStringSize];
    BoardToPositionString(out);
    return out;
}

inline std::string FullText(const MoveRecord& m) {
    char out[kFullMoveTextSize];
    FullMoveTextOf(&m, out);
    return out;
}

// The move list as FullMoveTexts, in list order.
inline std::vector<std::string> ListedMoves() {
    std::vector<std::string> texts;
    for (const MoveRecord* m = HostMoveList; m != HostMoveListEnd; ++m) texts.push_back(FullText(*m));
    return texts;
}

inline std::vector<std::string> LegalMoves() {
    GenerateLegalMoves();
    return ListedMoves();
}

inline std::vector<int> ListCells(BoardCell** list, BoardCell** end) {
    std::vector<int> cells;
    for (BoardCell** p = list; p != end; ++p) cells.push_back(CellNumber(*p));
    return cells;
}

inline std::vector<int> SortedListCells(BoardCell** list, BoardCell** end) {
    std::vector<int> cells = ListCells(list, end);
    std::sort(cells.begin(), cells.end());
    return cells;
}

// Board and lists agree: every piece is in its colour's list exactly once,
// its slot points at its entry, the lists hold nothing else, and every
// off-board cell is still off-board.
inline ::testing::AssertionResult BoardAndListsAgree() {
    std::vector<int> white;
    std::vector<int> black;
    for (int i = 0; i < kBoardCells; ++i) {
        uint32_t f = Board[i].flags;
        if (!IsPlayableCell(i)) {
            if (f != CellOff) return ::testing::AssertionFailure() << "off-board cell " << i << " has flags " << f;
            continue;
        }
        if (f != CellEmpty && f != CellWhiteMan && f != CellWhiteKing && f != CellBlackMan && f != CellBlackKing)
            return ::testing::AssertionFailure() << "cell " << i << " has flags " << f;
        if (f & CellWhite) white.push_back(i);
        if (f & CellBlack) black.push_back(i);
    }
    if (SortedListCells(WhitePieces, WhitePiecesEnd) != white)
        return ::testing::AssertionFailure() << "White's list does not hold White's pieces";
    if (SortedListCells(BlackPieces, BlackPiecesEnd) != black)
        return ::testing::AssertionFailure() << "Black's list does not hold Black's pieces";
    for (BoardCell** p = WhitePieces; p != WhitePiecesEnd; ++p) {
        if ((*p)->slot != p) return ::testing::AssertionFailure() << "slot of cell " << CellNumber(*p);
    }
    for (BoardCell** p = BlackPieces; p != BlackPiecesEnd; ++p) {
        if ((*p)->slot != p) return ::testing::AssertionFailure() << "slot of cell " << CellNumber(*p);
    }
    return ::testing::AssertionSuccess();
}

// A text in a heap buffer of exactly its size, so that the sanitizers see
// any read or write beyond its terminator.
inline std::unique_ptr<char[]> ExactText(const std::string& s) {
    std::unique_ptr<char[]> buf(new char[s.size() + 1]);
    memcpy(buf.get(), s.c_str(), s.size() + 1);
    return buf;
}

inline void ResetHostState() {
    SetInitialPosition();
    ResetMoveList();
    GameRecord = GameRecordState();
    MatchScore = MatchScoreCounts{0, 0, 0};
    coloursSwapped = false;
    ClearHighlightSquares();
}

class HostBoardTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHostState(); }
};

}  // namespace hbt
