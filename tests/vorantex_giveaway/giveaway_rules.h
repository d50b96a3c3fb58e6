// Give-away rules for the tests, on top of the tests' own move generators
// (English checkers: tests/oracles/reference_checkers.h; Russian
// draughts: tests/oracles/draughts_reference.h), which share nothing
// with the engine's board or generators: the legal moves of a PositionString
// with their FullMoveTexts and the positions after them, and a brute-force
// solver of give-away play (a side that cannot move has won).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "reference_checkers.h"
#include "draughts_reference.h"

namespace garef {

enum class Rules { English, Russian };

struct Move {
    std::string text;   // FullMoveText
    std::string after;  // the position after it, the other side to move
    bool capture;
};

inline std::string SquareOf(int s64) { return rref::SquareText(s64); }

inline std::vector<Move> Moves(Rules rules, const std::string& pos) {
    std::vector<Move> out;
    if (rules == Rules::English) {
        for (const refck::Move& m : refck::Moves(pos)) out.push_back({m.text, m.after, m.captures > 0});
        return out;
    }
    const rref::Position p = rref::FromText(pos);
    for (const rref::Move& m : rref::Generator(p).LegalMoves()) {
        std::string text = SquareOf(m.from);
        if (!m.taken.empty()) {
            for (int t : m.taken) text += ":" + SquareOf(t);
            text += ":";
        }
        text += SquareOf(m.to);
        out.push_back({text, rref::ToText(rref::Apply(p, m)), !m.taken.empty()});
    }
    return out;
}

// The position after the move with that text, or "" when it is not legal.
inline std::string After(Rules rules, const std::string& pos, const std::string& text) {
    for (const Move& m : Moves(rules, pos))
        if (m.text == text) return m.after;
    return "";
}

// Give-away play by brute force, remembering what it has worked out.
// Win(pos, n): the side to move can make sure that within n plies it is to
// move without a move (a side without a move, in particular without pieces,
// has won). Loss(pos, n): the other side can make sure of that.
class Solver {
public:
    explicit Solver(Rules rules) : rules_(rules) {}

    bool Win(const std::string& pos, int n) {
        const std::vector<Move>& moves = MovesOf(pos);
        if (moves.empty()) return true;
        if (n <= 0) return false;
        const std::string key = pos + static_cast<char>('A' + n);
        auto it = win_.find(key);
        if (it != win_.end()) return it->second;
        bool result = false;
        for (const Move& m : moves)
            if (Loss(m.after, n - 1)) {
                result = true;
                break;
            }
        win_[key] = result;
        return result;
    }

    bool Loss(const std::string& pos, int n) {
        const std::vector<Move>& moves = MovesOf(pos);
        if (moves.empty() || n <= 0) return false;
        const std::string key = pos + static_cast<char>('A' + n);
        auto it = loss_.find(key);
        if (it != loss_.end()) return it->second;
        bool result = true;
        for (const Move& m : moves)
            if (!Win(m.after, n - 1)) {
                result = false;
                break;
            }
        loss_[key] = result;
        return result;
    }

    // The fewest plies within which the side to move wins, up to limit; -1
    // when it does not win within limit.
    int WinDistance(const std::string& pos, int limit) {
        for (int n = 0; n <= limit; ++n)
            if (Win(pos, n)) return n;
        return -1;
    }

    const std::vector<Move>& MovesOf(const std::string& pos) {
        auto it = moves_.find(pos);
        if (it != moves_.end()) return it->second;
        return moves_.emplace(pos, Moves(rules_, pos)).first->second;
    }

private:
    Rules rules_;
    std::unordered_map<std::string, std::vector<Move>> moves_;
    std::unordered_map<std::string, bool> win_;
    std::unordered_map<std::string, bool> loss_;
};

}  // namespace garef
