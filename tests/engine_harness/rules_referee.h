// The referee of the engine tests: the legal moves of a position under one
// rule set, taken from the shared independent references (tests/oracles:
// draughts_reference.h for Russian, pool and Brazilian draughts,
// reference_checkers.h for English checkers), and the matching of an
// engine's move text against them.
//
// A move text matches a move as the host matches one: its first two
// characters name the origin, its last two the landing square and, for a
// capture, the names between the colons are the set of taken squares (in
// any order). Positions are PositionStrings (32 squares from b8 to g1, then
// 'w' or 'b').
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "draughts_reference.h"
#include "reference_checkers.h"

namespace referee {

enum class Rules { Russian, Pool, Brazil, Checkers };

// "russian", "pool", "brazil" or "checkers"; false for anything else.
inline bool ParseRules(const std::string& name, Rules* out) {
    if (name == "russian") *out = Rules::Russian;
    else if (name == "pool") *out = Rules::Pool;
    else if (name == "brazil") *out = Rules::Brazil;
    else if (name == "checkers") *out = Rules::Checkers;
    else return false;
    return true;
}

inline const char* RulesName(Rules rules) {
    switch (rules) {
        case Rules::Russian: return "russian";
        case Rules::Pool: return "pool";
        case Rules::Brazil: return "brazil";
        case Rules::Checkers: return "checkers";
    }
    return "?";
}

struct LegalMove {
    std::string from;                // square names, "c3"
    std::string to;
    std::vector<std::string> taken;  // in capture order
    std::string text;                // the canonical text: c3d4, c3:d4:e5
    std::string after;               // the position after it
    bool midCaptureCrowning = false; // a man crowned during a capture goes on as a king
};

inline rref::Rules DraughtsRules(Rules rules) {
    return rules == Rules::Pool ? rref::Rules::Pool : rules == Rules::Brazil ? rref::Rules::Brazil : rref::Rules::Russian;
}

// A well-formed PositionString: 32 square characters of ".wWbB" and the side.
inline bool ValidPosition(const std::string& position) {
    if (position.size() != 33) return false;
    for (int i = 0; i < 32; ++i)
        if (std::string(".wWbB").find(position[i]) == std::string::npos) return false;
    return position[32] == 'w' || position[32] == 'b';
}

inline std::vector<LegalMove> Moves(Rules rules, const std::string& position) {
    std::vector<LegalMove> out;
    if (!ValidPosition(position)) return out;
    if (rules == Rules::Checkers) {
        for (const refck::Move& m : refck::Moves(position)) {
            LegalMove lm;
            lm.text = m.text;
            lm.after = m.after;
            lm.from = m.text.substr(0, 2);
            lm.to = m.text.substr(m.text.size() - 2);
            for (size_t at = 3; at + 2 < m.text.size(); at += 3) lm.taken.push_back(m.text.substr(at, 2));
            out.push_back(lm);
        }
        return out;
    }
    const rref::Position p = rref::FromText(position);
    for (const rref::Move& m : rref::Generator(p, DraughtsRules(rules)).LegalMoves()) {
        LegalMove lm;
        lm.from = rref::SquareText(m.from);
        lm.to = rref::SquareText(m.to);
        lm.text = lm.from;
        for (int t : m.taken) {
            lm.taken.push_back(rref::SquareText(t));
            lm.text += ":" + lm.taken.back();
        }
        if (!m.taken.empty()) lm.text += ":";
        lm.text += lm.to;
        lm.after = rref::ToText(rref::Apply(p, m));
        lm.midCaptureCrowning = rref::CrownsMidCapture(m);
        out.push_back(lm);
    }
    return out;
}

// Whether the text names the move: origin, landing square and, for a
// capture, the set of taken squares between the colons.
inline bool TextNames(const std::string& text, const LegalMove& m) {
    if (text.size() < 4 || text.compare(0, 2, m.from) != 0 || text.compare(text.size() - 2, 2, m.to) != 0) return false;
    if (m.taken.empty()) return text.find(':') == std::string::npos;
    std::vector<std::string> named;
    size_t at = text.find(':');
    while (at != std::string::npos) {
        size_t next = text.find(':', at + 1);
        if (next == std::string::npos) break;  // the last part is the landing square
        named.push_back(text.substr(at + 1, next - at - 1));
        at = next;
    }
    std::vector<std::string> taken = m.taken;
    std::sort(named.begin(), named.end());
    std::sort(taken.begin(), taken.end());
    return named == taken;
}

// The legal moves the text names (usually one; none when it names no legal
// move).
inline std::vector<LegalMove> Matching(Rules rules, const std::string& position, const std::string& text) {
    std::vector<LegalMove> out;
    for (const LegalMove& m : Moves(rules, position))
        if (TextNames(text, m)) out.push_back(m);
    return out;
}

// The position after the move the text names, or "" when it names none.
inline std::string After(Rules rules, const std::string& position, const std::string& text) {
    std::vector<LegalMove> m = Matching(rules, position, text);
    return m.empty() ? "" : m[0].after;
}

// Whether the move is a capture by a man that lands on its crowning row on
// the way or at its end: the one place where pool rules (the man goes on as
// a man, or stops and is crowned) and Russian rules (the man is crowned at
// once and goes on as a king) part. position is the position before it.
inline bool ManCaptureReachesLastRow(const std::string& position, const LegalMove& m) {
    if (m.taken.empty() || !ValidPosition(position)) return false;
    const rref::Position p = rref::FromText(position);
    auto index = [](const std::string& name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); };
    const char piece = p.sq[index(m.from)];
    if (piece != 'w' && piece != 'b') return false;
    const int lastRow = piece == 'w' ? 0 : 7;  // rref rows: 0 = rank 8
    int row = index(m.from) / 8, col = index(m.from) % 8;
    for (const std::string& t : m.taken) {
        const int tr = index(t) / 8, tc = index(t) % 8;
        row = 2 * tr - row;
        col = 2 * tc - col;
        if (row == lastRow) return true;
    }
    return false;
}

}  // namespace referee
