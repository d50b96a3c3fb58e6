// The host generator against a small, deliberately naive generator written
// here from the rules alone (8x8 coordinates, recursion, no cell tables, no
// piece lists, no ordering), over random positions and random games; and
// make/unmake round trips on every move met.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host_board_test_util.h"

using namespace hbt;

namespace {

// ---- The naive generator ---------------------------------------------------------

// x = file 0..7 (a..h), y = rank 0..7 (1..8); dark squares have x + y even.
struct NaiveBoard {
    // The array is indexed [file][rank]. Dark squares hold the position string's characters and
    // light squares a space.
    char sq[8][8];
    bool whiteToMove;
};

NaiveBoard FromPositionString(const std::string& pos) {
    NaiveBoard b;
    for (auto& column : b.sq)
        for (char& c : column) c = ' ';
    for (int i = 0; i < 32; ++i) {
        // For example, i = 0 gives row 0, y = 7, x = 1, which is b8; i = 4 gives row 1, y = 6, x =
        // 0, which is a7. On even rows the dark squares are files b, d, f and h.
        int row = i / 4;  // 0 = rank 8
        int y = 7 - row;
        int x = 2 * (i % 4) + (row % 2 == 0 ? 1 : 0);
        b.sq[x][y] = pos[i];
    }
    // As in the host, only 'w' means White.
    b.whiteToMove = pos[32] == 'w';
    return b;
}

std::string ToPositionString(const NaiveBoard& b) {
    // The string starts as dots and every square character is overwritten, so only index 32 needs
    // setting afterwards.
    std::string pos(33, '.');
    for (int i = 0; i < 32; ++i) {
        int row = i / 4;
        pos[i] = b.sq[2 * (i % 4) + (row % 2 == 0 ? 1 : 0)][7 - row];
    }
    pos[32] = b.whiteToMove ? 'w' : 'b';
    return pos;
}

using Square = std::pair<int, int>;

// For example, {2, 2} gives "c3".
std::string Name(Square s) { return std::string{char('a' + s.first), char('1' + s.second)}; }

bool Inside(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

// An empty '.' and a light-square ' ' belong to neither side.
bool IsOpponent(char c, bool white) { return white ? (c == 'b' || c == 'B') : (c == 'w' || c == 'W'); }

struct Sequence {
    Square to;
    std::vector<Square> caps;
};

// The first two directions raise the rank, which is White's forward direction.
const int kDirs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// Men capture in all four directions and keep capturing as men even past the last rank, and kings
// fly. Captured pieces stay on b until the move ends, so they cannot be taken twice and they block
// both paths and landings.
struct NaiveGenerator {
    NaiveBoard b;  // the mover's origin is already empty
    bool white;
    bool king;

    bool Taken(const std::vector<Square>& caps, Square s) const {
        return std::find(caps.begin(), caps.end(), s) != caps.end();
    }

    // Every complete continuation from a square the piece stands on after
    // the captures so far, taking at least one more piece; empty when none.
    std::vector<Sequence> Extend(Square at, const std::vector<Square>& caps) const {
        std::vector<Sequence> out;
        for (const auto& d : kDirs) {
            if (!king) {
                int ox = at.first + d[0], oy = at.second + d[1];
                int lx = ox + d[0], ly = oy + d[1];
                // A man jumps an adjacent opponent not yet taken onto the empty square directly
                // behind it.
                if (!Inside(lx, ly) || !IsOpponent(b.sq[ox][oy], white) || Taken(caps, {ox, oy}) ||
                    b.sq[lx][ly] != '.')
                    continue;
                std::vector<Square> more = caps;
                more.push_back({ox, oy});
                std::vector<Sequence> sub = Extend({lx, ly}, more);
                // With no further jump, the sequence ends here. Otherwise only the longer
                // continuations are kept, so a capture must go on while it can. The longest
                // sequence is not required.
                if (sub.empty()) {
                    out.push_back({{lx, ly}, more});
                } else {
                    out.insert(out.end(), sub.begin(), sub.end());
                }
                continue;
            }
            int tx = at.first + d[0], ty = at.second + d[1];
            while (Inside(tx, ty) && b.sq[tx][ty] == '.') tx += d[0], ty += d[1];
            if (!Inside(tx, ty) || !IsOpponent(b.sq[tx][ty], white) || Taken(caps, {tx, ty})) continue;
            std::vector<Square> landings;
            // The landings are all the empty squares beyond the taken piece, up to the next piece
            // or the edge.
            for (int lx = tx + d[0], ly = ty + d[1]; Inside(lx, ly) && b.sq[lx][ly] == '.'; lx += d[0], ly += d[1])
                landings.push_back({lx, ly});
            if (landings.empty()) continue;
            std::vector<Square> more = caps;
            more.push_back({tx, ty});
            // The king must land where it can go on capturing, if anywhere.
            std::vector<Sequence> goingOn;
            for (Square s : landings) {
                std::vector<Sequence> sub = Extend(s, more);
                goingOn.insert(goingOn.end(), sub.begin(), sub.end());
            }
            if (!goingOn.empty()) {
                out.insert(out.end(), goingOn.begin(), goingOn.end());
            } else {
                // When no landing lets the king continue, each landing ends a separate move.
                for (Square s : landings) out.push_back({s, more});
            }
        }
        return out;
    }
};

// The legal moves as texts: from, ":" and each captured square in order, ":"
// and the landing square (quiet: from and to), "+" when crowned. A set: the
// same sequence reached through different intermediate squares is one move.
std::set<std::string> NaiveLegalMoves(const NaiveBoard& board) {
    // lastRank is the y of the crowning rank: 7 for White and 0 for Black.
    bool white = board.whiteToMove;
    char man = white ? 'w' : 'b';
    char king = white ? 'W' : 'B';
    int lastRank = white ? 7 : 0;
    std::set<std::string> captures;
    std::set<std::string> quiet;
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            char c = board.sq[x][y];
            if (c != man && c != king) continue;
            NaiveGenerator g{board, white, c == king};
            // The origin is cleared so that a king's sequence can pass over or land on its own
            // starting square.
            g.b.sq[x][y] = '.';
            for (const Sequence& s : g.Extend({x, y}, {})) {
                std::string text = Name({x, y});
                for (Square cap : s.caps) text += ":" + Name(cap);
                text += ":" + Name(s.to);
                // Crowning depends only on the final square, so a man passing the last rank in the
                // middle of a capture is not marked.
                if (c == man && s.to.second == lastRank) text += "+";
                captures.insert(text);
            }
            for (const auto& d : kDirs) {
                // Men step only forward, +1 rank for White and -1 for Black; kings use all four
                // directions.
                if (c == man && d[1] != (white ? 1 : -1)) continue;
                for (int tx = x + d[0], ty = y + d[1]; Inside(tx, ty) && board.sq[tx][ty] == '.';
                     tx += d[0], ty += d[1]) {
                    // A quiet move is written with no separator, matching the host's full text
                    // such as "c3d4".
                    std::string text = Name({x, y}) + Name({tx, ty});
                    if (c == man && ty == lastRank) text += "+";
                    quiet.insert(text);
                    if (c == man) break;
                }
            }
        }
    }
    // Capturing is compulsory: when any capture exists, every quiet move is dropped.
    return captures.empty() ? quiet : captures;
}

// A "+" is added when the record crowns, matching the naive text form.
std::string HostText(const MoveRecord& m) { return FullText(m) + (m.promotion ? "+" : ""); }

// The result is a sorted vector, not a set, so a duplicate in the host list makes the comparison
// fail.
std::vector<std::string> HostLegalMoves() {
    GenerateLegalMoves();
    std::vector<std::string> texts;
    for (const MoveRecord* m = HostMoveList; m != HostMoveListEnd; ++m) texts.push_back(HostText(*m));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The position after a move, applied to the naive board.
std::string NaiveAfter(const std::string& pos, const MoveRecord& m) {
    NaiveBoard b = FromPositionString(pos);
    char from[3], to[3];
    SquareName(m.from, from);
    SquareName(m.to, to);
    // A name's letter minus 'a' is the file and its digit minus '1' the rank, which are the naive
    // board's indices.
    char piece = b.sq[from[0] - 'a'][from[1] - '1'];
    // The origin is cleared before the piece is placed, so a loop with to equal to from keeps the
    // piece on its square.
    b.sq[from[0] - 'a'][from[1] - '1'] = '.';
    for (int k = 0; k < CapturedCount(&m); ++k) {
        char cap[3];
        SquareName(m.captured[k], cap);
        b.sq[cap[0] - 'a'][cap[1] - '1'] = '.';
    }
    if (m.promotion) piece = static_cast<char>(toupper(piece));
    b.sq[to[0] - 'a'][to[1] - '1'] = piece;
    b.whiteToMove = !b.whiteToMove;
    return ToPositionString(b);
}

// The host has one make routine per colour; the side flag is flipped only after the move is made.
void MakeForSide(const MoveRecord& m) {
    if (SideToMove == kWhiteToMove) {
        MakeWhiteMove(&m);
        SideToMove = kBlackToMove;
    } else {
        MakeBlackMove(&m);
        SideToMove = kWhiteToMove;
    }
}

void UnmakeForSide(const MoveRecord& m) {
    // SideToMove names who moves next, so Black to move means White made the move being undone.
    // The side is restored before the unmake call.
    if (SideToMove == kBlackToMove) {
        SideToMove = kWhiteToMove;
        UnmakeWhiteMove(&m);
    } else {
        SideToMove = kBlackToMove;
        UnmakeBlackMove(&m);
    }
}

// Compares both generators on the current host position and round-trips
// every move through make and unmake. Returns the host's legal moves.
std::vector<MoveRecord> CheckPosition(const char* where) {
    std::string pos = CurrentPosition();
    std::vector<std::string> host = HostLegalMoves();
    std::set<std::string> naive = NaiveLegalMoves(FromPositionString(pos));
    EXPECT_EQ(host, std::vector<std::string>(naive.begin(), naive.end())) << where << " position " << pos;

    // The moves are copied out so the caller can still use them after later GenerateLegalMoves
    // calls.
    std::vector<MoveRecord> moves(HostMoveList, HostMoveListEnd);
    // The lists are compared sorted because removal moves the last entry into the gap, so make and
    // unmake may reorder the entries.
    std::vector<int> white = SortedListCells(WhitePieces, WhitePiecesEnd);
    std::vector<int> black = SortedListCells(BlackPieces, BlackPiecesEnd);
    for (const MoveRecord& m : moves) {
        MakeForSide(m);
        // The host's position after each move must equal the move applied to the naive board.
        EXPECT_EQ(CurrentPosition(), NaiveAfter(pos, m)) << where << " " << pos << " after " << HostText(m);
        EXPECT_TRUE(BoardAndListsAgree()) << pos << " after " << HostText(m);
        UnmakeForSide(m);
        // Unmaking must restore the text and the list contents exactly.
        EXPECT_EQ(CurrentPosition(), pos) << where << " " << pos << " undoing " << HostText(m);
        EXPECT_EQ(SortedListCells(WhitePieces, WhitePiecesEnd), white) << pos << " undoing " << HostText(m);
        EXPECT_EQ(SortedListCells(BlackPieces, BlackPiecesEnd), black) << pos << " undoing " << HostText(m);
        EXPECT_TRUE(BoardAndListsAgree()) << pos << " undoing " << HostText(m);
    }
    return moves;
}

std::string RandomPosition(std::mt19937& rng) {
    std::string pos(32, '.');
    std::vector<int> squares(32);
    for (int i = 0; i < 32; ++i) squares[i] = i;
    std::shuffle(squares.begin(), squares.end(), rng);
    // Each side gets 1 to 12 pieces on distinct shuffled squares, which stays within validation's
    // limit of 12 per side.
    int whites = 1 + static_cast<int>(rng() % 12);
    int blacks = 1 + static_cast<int>(rng() % 12);
    // The king chance is drawn once per position from 0 to 100 percent, so runs include positions
    // of only men and of only kings.
    int kingPercent = static_cast<int>(rng() % 101);
    size_t next = 0;
    for (int k = 0; k < whites; ++k) pos[squares[next++]] = (static_cast<int>(rng() % 100) < kingPercent) ? 'W' : 'w';
    for (int k = 0; k < blacks; ++k) pos[squares[next++]] = (static_cast<int>(rng() % 100) < kingPercent) ? 'B' : 'b';
    pos += (rng() % 2) ? 'w' : 'b';
    return pos;
}

TEST(HostGeneratorDifferential, RandomPositionsAgreeWithTheNaiveGenerator) {
    // The fixed seed gives the same 10000 positions on every run.
    std::mt19937 rng(20240611);
    for (int n = 0; n < 10000; ++n) {
        std::string pos = RandomPosition(rng);
        ASSERT_EQ(ValidatePositionString(pos.c_str()), nullptr);
        PositionStringToBoard(pos.c_str());
        CheckPosition("random");
        // The loop stops at the first failing position so one fault does not flood the output.
        if (HasFailure()) break;
    }
}

TEST(HostGeneratorDifferential, RandomGamesAgreeAndUnwindToTheirStart) {
    std::mt19937 rng(777);
    for (int game = 0; game < 200; ++game) {
        std::string start;
        // Even games start from the initial position and odd ones from a random position.
        if (game % 2 == 0) {
            SetInitialPosition();
        } else {
            PositionStringToBoard(RandomPosition(rng).c_str());
        }
        start = CurrentPosition();
        std::vector<int> white = SortedListCells(WhitePieces, WhitePiecesEnd);
        std::vector<int> black = SortedListCells(BlackPieces, BlackPiecesEnd);
        std::vector<MoveRecord> played;
        for (int ply = 0; ply < 200; ++ply) {
            std::vector<MoveRecord> moves = CheckPosition("game");
            // A side with no moves ends the game; otherwise a move is drawn uniformly from the
            // legal list.
            if (moves.empty() || HasFailure()) break;
            MoveRecord m = moves[rng() % moves.size()];
            MakeForSide(m);
            played.push_back(m);
        }
        if (HasFailure()) break;
        // Take the whole game back, last move first.
        while (!played.empty()) {
            // Moves are undone in reverse order, because each unmake expects the position that
            // followed its own move.
            UnmakeForSide(played.back());
            played.pop_back();
        }
        // After up to 200 plies are undone, the text and list contents must match the start.
        EXPECT_EQ(CurrentPosition(), start);
        EXPECT_EQ(SortedListCells(WhitePieces, WhitePiecesEnd), white);
        EXPECT_EQ(SortedListCells(BlackPieces, BlackPiecesEnd), black);
        EXPECT_TRUE(BoardAndListsAgree());
    }
}

}  // namespace
