// Move texts: the fixed texts, ring captures, the round trip through the
// set-based matcher, and acceptance by the host's own move check (which
// rewrites a text in its canonical capture order; that form must find the
// same move again).
#include <stdio.h>
#include <string.h>

#include <random>

#include "board.h"
#include "game_record.h"
#include "move_text.h"
#include "quintarr_test_support.h"
#include "rules.h"

namespace {

using qtest::FromText;
using qtest::Placed;
using qtest::Text;
using quintarr::GenerateLegalMoves;
using quintarr::Mask;
using quintarr::MoveList;
using quintarr::MoveTextKey;

std::vector<std::string> Texts(const Placed& s) {
    MoveList list;
    const int n = GenerateLegalMoves(s.pos, s.side, list);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        char buffer[quintarr::kMoveTextSize];
        EXPECT_GT(quintarr::MoveToText(list[i], buffer, sizeof buffer), 0);
        out.push_back(buffer);
    }
    return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(QuintarrMoveText, FixedTexts) {
    struct Case {
        const char* what;
        std::string position;
        std::vector<const char*> texts;  // each among the position's move texts
    } cases[] = {
        {"quiet moves", "bbbbbbbbbbbb........wwwwwwwwwwwww", {"c3d4", "a3b4", "g3h4"}},
        {"one capture", Text({"wc3", "bd4", "bh8"}, 'w'), {"c3:d4:e5"}},
        {"captured squares, not landing squares, between the colons", Text({"wa3", "bb4", "bd6", "bf6"}, 'w'),
         {"a3:b4:d6:f6:g5"}},
        {"crowned mid-capture, going on as a king", Text({"wd6", "be7", "bg7"}, 'w'), {"d6:e7:g7:h6"}},
        {"a king names the landing square chosen", Text({"Wa1", "bc3"}, 'w'), {"a1:c3:d4", "a1:c3:h8"}},
        {"a man going round a ring names its square first and last", Text({"wc3", "bd4", "bd6", "bb6", "bb4"}, 'w'),
         {"c3:d4:d6:b6:b4:c3", "c3:b4:b6:d6:d4:c3"}},
        {"a king going round a ring", Text({"Wc1", "bd2", "bd4", "bb4", "bb2", "bh8"}, 'w'),
         {"c1:d2:d4:b4:b2:c1", "c1:b2:b4:d4:d2:c1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto texts = Texts(FromText(c.position));
        for (const char* t : c.texts) EXPECT_TRUE(Contains(texts, t)) << t;
    }
}

TEST(QuintarrMoveText, ReadingIsBoundedAndStrict) {
    MoveTextKey key;
    EXPECT_TRUE(quintarr::ReadMoveText("c3d4", &key));
    EXPECT_EQ(key.from, quintarr::BitIndex(qtest::Sq("c3")));
    EXPECT_EQ(key.to, quintarr::BitIndex(qtest::Sq("d4")));
    EXPECT_EQ(key.captured, 0u);
    EXPECT_TRUE(quintarr::ReadMoveText("c3:d4:f6:e7", &key));
    EXPECT_EQ(key.captured, qtest::Sq("d4") | qtest::Sq("f6"));
    for (const char* bad : {"", "c3", "c3d", "z3d4", "c3d9", "c3:d4:e", "c3:x4:e5", "c3:b4:a3 "})
        EXPECT_FALSE(quintarr::ReadMoveText(bad, &key)) << bad;
    EXPECT_FALSE(quintarr::ReadMoveText(nullptr, &key));
    const std::string tooLong(500, 'a');
    EXPECT_FALSE(quintarr::ReadMoveText(tooLong.c_str(), &key));
    // A buffer too small for the text gives no partial text.
    const Placed s = FromText(Text({"wa3", "bb4", "bd6", "bf6"}, 'w'));
    MoveList list;
    ASSERT_EQ(GenerateLegalMoves(s.pos, s.side, list), 1);
    char small[8];
    EXPECT_EQ(quintarr::MoveToText(list[0], small, sizeof small), -1);
    EXPECT_STREQ(small, "");
}

// Positions from random games and random king-rich positions.
std::vector<std::string> Corpus(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> corpus;
    for (int game = 0; game < 40; ++game) {
        rref::Position p = rref::FromText("bbbbbbbbbbbb........wwwwwwwwwwwww");
        for (int ply = 0; ply < 100; ++ply) {
            const auto moves = rref::Generator(p).LegalMoves();
            if (moves.empty()) break;
            p = rref::Apply(p, moves[rng() % moves.size()]);
            corpus.push_back(rref::ToText(p));
        }
    }
    for (int i = 0; i < 1500; ++i) {
        // At most twelve pieces a colour, as in a game.
        std::string text(32, '.');
        int whites = 0, blacks = 0;
        for (int k = 0; k < 32; ++k) {
            const unsigned r = rng() % 12;
            char c = r < 2 ? 'w' : r < 4 ? 'b' : r == 4 ? 'W' : r == 5 ? 'B' : '.';
            if (c == 'w' && k < 4) c = 'W';
            if (c == 'b' && k >= 28) c = 'B';
            if ((c == 'w' || c == 'W') && ++whites > 12) c = '.';
            if ((c == 'b' || c == 'B') && ++blacks > 12) c = '.';
            text[static_cast<size_t>(k)] = c;
        }
        corpus.push_back(text + (rng() % 2 ? 'w' : 'b'));
    }
    return corpus;
}

TEST(QuintarrMoveText, RoundTripFindsTheSameMove) {
    int moves = 0;
    for (const std::string& text : Corpus(6105)) {
        const Placed s = FromText(text);
        MoveList list;
        const int n = GenerateLegalMoves(s.pos, s.side, list);
        for (int i = 0; i < n; ++i) {
            char buffer[quintarr::kMoveTextSize];
            ASSERT_GT(quintarr::MoveToText(list[i], buffer, sizeof buffer), 0);
            MoveTextKey key;
            ASSERT_TRUE(quintarr::ReadMoveText(buffer, &key)) << buffer;
            const int found = quintarr::FindMove(list, key);
            ASSERT_GE(found, 0) << buffer;
            EXPECT_TRUE(list[found].pos == list[i].pos) << text << " " << buffer;
            ++moves;
        }
    }
    EXPECT_GT(moves, 10000);
}

// True when the mover started as a man and ends as a king away from its last
// row: it was crowned during the capture and went on as a king, which the
// host's own rules do not allow.
bool CrownedMidCapture(const Placed& s, const quintarr::Move& m) {
    const Mask from = Mask{1} << m.path.from, to = Mask{1} << m.path.to;
    const Mask lastRow = s.side == quintarr::kWhite ? quintarr::kRow8 : quintarr::kRow1;
    return m.path.count > 0 && !(s.pos.kings & from) && (m.pos.kings & to) &&
           (!(to & lastRow) || m.path.count > 1);
}

TEST(QuintarrMoveText, TheHostAcceptsEveryTextAsTheSameMove) {
    int accepted = 0, refusedCrowning = 0, acceptedAsMan = 0, reordered = 0;
    for (const std::string& text : Corpus(6106)) {
        const Placed s = FromText(text);
        MoveList list;
        const int n = GenerateLegalMoves(s.pos, s.side, list);
        for (int i = 0; i < n; ++i) {
            char buffer[quintarr::kMoveTextSize];
            ASSERT_GT(quintarr::MoveToText(list[i], buffer, sizeof buffer), 0);
            const std::string mine = buffer;
            PositionStringToBoard(text.c_str());
            NewGameRecord(text.c_str());
            if (!ApplyEngineMoveText(buffer)) {
                // Only a man crowned mid-capture that goes on as a king may
                // be refused, and the reference rules must hold that move.
                ASSERT_TRUE(CrownedMidCapture(s, list[i])) << text << " " << mine;
                ++refusedCrowning;
                continue;
            }
            ++accepted;
            char after[34];
            BoardToPositionString(after);
            char expected[34];
            quintarr::WritePositionString(list[i].pos, s.side ^ 3, expected);
            if (strcmp(after, expected) != 0) {
                // The host's rules let the man go on as a man over the same
                // squares: the host takes the text as that move and leaves a
                // man where the engine has a king. Nothing else may differ.
                ASSERT_TRUE(CrownedMidCapture(s, list[i])) << text << " " << mine << "\n" << after << "\n" << expected;
                quintarr::Position asMan = list[i].pos;
                asMan.kings &= ~(Mask{1} << list[i].path.to);
                quintarr::WritePositionString(asMan, s.side ^ 3, expected);
                ASSERT_STREQ(after, expected) << text << " " << mine;
                ++acceptedAsMan;
            }
            // The host's canonical text finds the same move.
            if (mine != buffer) ++reordered;
            MoveTextKey key;
            ASSERT_TRUE(quintarr::ReadMoveText(buffer, &key)) << buffer;
            const int found = quintarr::FindMove(list, key);
            ASSERT_GE(found, 0) << text << " host text " << buffer;
            EXPECT_TRUE(list[found].pos == list[i].pos) << text << " " << buffer;
        }
    }
    EXPECT_GT(accepted, 10000);
    EXPECT_GT(reordered, 0) << "the corpus should hold captures the host orders differently";
    RecordProperty("refused_crowning_mid_capture", refusedCrowning);
    RecordProperty("accepted_as_a_man_move", acceptedAsMan);
    printf("host check: %d accepted (%d of them as the man's move), %d refused (crowned mid-capture), %d reordered\n",
           accepted, acceptedAsMan, refusedCrowning, reordered);
}

}  // namespace
