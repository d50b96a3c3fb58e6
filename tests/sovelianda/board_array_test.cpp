// The board-array interface: islegal, getmove and enginecommand with the
// array read turned round, the 268-byte move record, refusals of bad input,
// and a fuzz run. Positions are checked with the reference rules, read
// straight from the array (6 and 10 start on ranks 1-3, as the reference's
// white men do).
#include <cmath>
#include <cstring>

#include "board_array_calls.h"
#include "engine_calls.h"
#include "search.h"
#include "test_support.h"
#include "trans_table.h"

namespace {

using namespace sovtest;

struct Array {
    int a[8][8];
};

Array InitialArray() {
    Array b{};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            if ((x + y) % 2 == 0) b.a[x][y] = y <= 2 ? 6 : y >= 5 ? 5 : 0;
    return b;
}

// The reference position of an array: rank y + 1, file x; 6/10 are the
// reference's white, the side to move is the one of colour bit `color`.
rref::Position ReferenceOf(const Array& b, int color) {
    rref::Position p;
    p.sq.fill('.');
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            if ((x + y) % 2) continue;
            const int v = b.a[x][y];
            p.sq[(7 - y) * 8 + x] = v == 6 ? 'w' : v == 10 ? 'W' : v == 5 ? 'b' : v == 9 ? 'B' : '.';
        }
    p.whiteToMove = color == 2;
    return p;
}

Array ArrayOf(const rref::Position& p) {
    Array b{};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            if ((x + y) % 2) continue;
            const char c = p.sq[(7 - y) * 8 + x];
            b.a[x][y] = c == 'w' ? 6 : c == 'W' ? 10 : c == 'b' ? 5 : c == 'B' ? 9 : 0;
        }
    return b;
}

bool SameArray(const Array& a, const Array& b) { return memcmp(&a, &b, sizeof a) == 0; }

HostMoveRecord Sentinel() {
    HostMoveRecord r;
    memset(&r, 0x5A, sizeof r);
    return r;
}
bool SameRecord(const HostMoveRecord& a, const HostMoveRecord& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Square numbers of islegal: 1 = g1, 2 = e1, 3 = c1, 4 = a1, 5 = h2, ... 32 = b8.
int SquareNumber(int x, int y) { return 4 * y + (7 - x) / 2 + 1; }

class SoveliandaBoardArray : public ::testing::Test {
protected:
    void SetUp() override {
        sov::EngineStartup();
        sov::HashSizeMB = 2;
        sov::AllocateHashTable();
    }
    void TearDown() override { sov::FreeHashTable(); }
};

TEST_F(SoveliandaBoardArray, IslegalOnTheInitialArray) {
    Array b = InitialArray();
    HostMoveRecord r = Sentinel();
    ASSERT_EQ(sov::islegal(b.a, 2, 11, 15, &r), 1);  // c3 to d4
    EXPECT_EQ(r.jumps, 0);
    EXPECT_EQ(r.oldpiece, 6);
    EXPECT_EQ(r.newpiece, 6);
    EXPECT_EQ(r.from[0], 2);
    EXPECT_EQ(r.from[1], 2);
    EXPECT_EQ(r.to[0], 3);
    EXPECT_EQ(r.to[1], 3);
    EXPECT_EQ(r.path[1][0], 3);
    EXPECT_EQ(r.path[1][1], 3);
    EXPECT_TRUE(SameArray(b, InitialArray()));
    // Black (pieces 5) from f6 to e5; a move of the wrong side or a
    // backwards step is not legal.
    EXPECT_EQ(sov::islegal(b.a, 1, SquareNumber(5, 5), SquareNumber(4, 4), &r), 1);
    EXPECT_EQ(r.oldpiece, 5);
    EXPECT_EQ(sov::islegal(b.a, 1, 11, 15, &r), 0);
    EXPECT_EQ(sov::islegal(b.a, 2, 15, 11, &r), 0);
}

// Captures through islegal: a loop of four captures, and a man crowned by
// its first capture that captures on as a king.
TEST_F(SoveliandaBoardArray, CaptureRecords) {
    // Reference texts: white man c3 taking b4, b6, d6, d4 back to c3.
    rref::Position p = rref::FromText(Pos({"wc3", "bd4", "bd6", "bb6", "bb4"}, 'w'));
    Array b = ArrayOf(p);
    HostMoveRecord r = Sentinel();
    sov::SoveliandaMoveRecord = Sentinel();
    ASSERT_EQ(sov::islegal(b.a, 2, SquareNumber(2, 2), SquareNumber(2, 2), &r), 1);
    EXPECT_EQ(r.jumps, 4);
    const int del[4][2] = {{1, 3}, {1, 5}, {3, 5}, {3, 3}};  // b4, b6, d6, d4
    const int path[4][2] = {{0, 4}, {2, 6}, {4, 4}, {2, 2}};  // a5, c7, e5, c3
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.del[i][0], del[i][0]);
        EXPECT_EQ(r.del[i][1], del[i][1]);
        EXPECT_EQ(r.delpiece[i], 5);
        EXPECT_EQ(r.path[i + 1][0], path[i][0]);
        EXPECT_EQ(r.path[i + 1][1], path[i][1]);
    }
    HostMoveRecord untouched = Sentinel();
    EXPECT_EQ(memcmp(&r.path[0], &untouched.path[0], sizeof r.path[0]), 0) << "path[0] is not written";

    p = rref::FromText(Pos({"wb6", "bc7", "bf6"}, 'w'));
    b = ArrayOf(p);
    ASSERT_EQ(sov::islegal(b.a, 2, SquareNumber(1, 5), SquareNumber(6, 4), &r), 1);  // b6 to g5
    EXPECT_EQ(r.jumps, 2);
    EXPECT_EQ(r.oldpiece, 6);
    EXPECT_EQ(r.newpiece, 10);
    EXPECT_EQ(r.path[1][0], 3);  // d8
    EXPECT_EQ(r.path[1][1], 7);
    EXPECT_EQ(r.delpiece[1], 5);
}

// A king taking ten pieces: islegal's record lists the reference's captured
// squares in order and ends its path on the destination.
TEST_F(SoveliandaBoardArray, LongCaptureRecord) {
    const rref::Position p = rref::FromText(".....b.b.bb.....bbb....bbb..W...w");
    const Array b = ArrayOf(p);
    int longest = 0;
    for (const rref::Move& m : rref::Generator(p).LegalMoves()) {
        longest = std::max(longest, static_cast<int>(m.taken.size()));
        Array copy = b;
        HostMoveRecord r = Sentinel();
        const int fx = m.from % 8, fy = 7 - m.from / 8, tx = m.to % 8, ty = 7 - m.to / 8;
        ASSERT_EQ(sov::islegal(copy.a, 2, SquareNumber(fx, fy), SquareNumber(tx, ty), &r), 1);
        // The first move with these squares: one of the reference's with them.
        bool matched = false;
        for (const rref::Move& n : rref::Generator(p).LegalMoves()) {
            if (n.from != m.from || n.to != m.to || r.jumps != static_cast<int>(n.taken.size())) continue;
            bool same = r.path[r.jumps][0] == tx && r.path[r.jumps][1] == ty;
            for (size_t i = 0; i < n.taken.size(); ++i)
                same = same && r.del[i][0] == n.taken[i] % 8 && r.del[i][1] == 7 - n.taken[i] / 8 && r.delpiece[i] == 5;
            matched = matched || same;
        }
        EXPECT_TRUE(matched) << rref::MoveText(m);
    }
    EXPECT_EQ(longest, 10);
}

// A move that takes twelve pieces fills all twelve captured entries and
// eleven path entries; the twelfth landing is the destination in `to`.
TEST_F(SoveliandaBoardArray, TwelveCaptureRecordStaysInItsFields) {
    sov::CountedMove m{};
    m.count = 14;
    m.from = static_cast<uint16_t>(sov::IndexToCell(31) | sov::kWhiteKing << 8);
    for (int i = 0; i < 12; ++i) {
        m.captured[i] = static_cast<uint16_t>(sov::IndexToCell(i) | sov::kBlackMan << 8);
        m.landing[i] = static_cast<uint16_t>(sov::IndexToCell(12 + i));
    }
    m.to = static_cast<uint16_t>(m.landing[11] | sov::kWhiteKing << 8);
    memset(&sov::SoveliandaMoveRecord, 0x5A, sizeof sov::SoveliandaMoveRecord);
    sov::FillHostMoveRecord(m);
    const HostMoveRecord& r = sov::SoveliandaMoveRecord;
    EXPECT_EQ(r.jumps, 12);
    int32_t xy[2];
    for (int i = 0; i < 12; ++i) {
        sov::SquareToXY(sov::IndexToCell(i), xy);
        EXPECT_EQ(r.del[i][0], xy[0]) << i;
        EXPECT_EQ(r.del[i][1], xy[1]) << i;
        EXPECT_EQ(r.delpiece[i], sov::kBlackMan);
        if (i + 1 < 12) {
            sov::SquareToXY(sov::IndexToCell(12 + i), xy);
            EXPECT_EQ(r.path[i + 1][0], xy[0]);
            EXPECT_EQ(r.path[i + 1][1], xy[1]);
        }
    }
    sov::SquareToXY(m.landing[11], xy);
    EXPECT_EQ(r.to[0], xy[0]);
    EXPECT_EQ(r.to[1], xy[1]);
    int32_t off[2] = {9, 9};
    sov::SquareToXY(13, off);
    EXPECT_EQ(off[0], 0);
    EXPECT_EQ(off[1], 0);
    sov::SquareToXY(5, xy);
    EXPECT_EQ(xy[0], 6);
    EXPECT_EQ(xy[1], 0);
    sov::SquareToXY(39, xy);
    EXPECT_EQ(xy[0], 1);
    EXPECT_EQ(xy[1], 7);
}

// getmove from positions of random games: the array comes back as the
// position after one legal move of the side to move, the record describes
// that move, and islegal with the record's squares accepts it.
TEST_F(SoveliandaBoardArray, GetmoveThenIslegal) {
    std::mt19937 rng(2109);
    const std::vector<std::string> positions = RandomGamePositions(rng, 6, 60);
    int played = 0;
    for (size_t k = 0; k < positions.size(); k += 7) {
        const rref::Position p = rref::FromText(positions[k]);
        const int color = p.whiteToMove ? 2 : 1;
        Array b = ArrayOf(p);
        char str[sov::kBoardArrayTextSize];
        int playnow = 0;
        HostMoveRecord r = Sentinel();
        const int result = sov::getmove(b.a, color, 0.02, str, &playnow, 0, 0, &r);
        const std::vector<rref::Move> legal = rref::Generator(p).LegalMoves();
        if (legal.empty()) {
            EXPECT_EQ(result, 2);
            EXPECT_TRUE(SameArray(b, ArrayOf(p)));
            continue;
        }
        EXPECT_TRUE(result >= 1 && result <= 3) << result;  // 2 also for a loss found (a move is played)
        EXPECT_EQ(std::string(str).rfind("Done... ", 0), 0u) << str;
        bool matched = false;
        for (const rref::Move& m : legal) {
            if (!SameArray(b, ArrayOf(rref::Apply(p, m)))) continue;
            const int fx = m.from % 8, fy = 7 - m.from / 8, tx = m.to % 8, ty = 7 - m.to / 8;
            if (r.from[0] != fx || r.from[1] != fy || r.to[0] != tx || r.to[1] != ty) continue;
            if (r.jumps != static_cast<int>(m.taken.size())) continue;
            bool dels = true;
            for (size_t i = 0; i < m.taken.size(); ++i)
                dels = dels && r.del[i][0] == m.taken[i] % 8 && r.del[i][1] == 7 - m.taken[i] / 8;
            matched = matched || dels;
        }
        EXPECT_TRUE(matched) << positions[k] << " from " << r.from[0] << r.from[1] << " to " << r.to[0] << r.to[1]
                             << " jumps " << r.jumps << " " << rref::ToText(ReferenceOf(b, color == 2 ? 1 : 2));
        ++played;
        Array before = ArrayOf(p);
        HostMoveRecord again = Sentinel();
        EXPECT_EQ(sov::islegal(before.a, color, SquareNumber(r.from[0], r.from[1]), SquareNumber(r.to[0], r.to[1]),
                               &again),
                  1);
        EXPECT_EQ(again.jumps, r.jumps);
        EXPECT_EQ(again.oldpiece, r.oldpiece);
        EXPECT_EQ(again.newpiece, r.newpiece);
    }
    EXPECT_GT(played, 20);
}

// The engine's board after a board-array call, which the engine interface
// then plays on: the array's squares and colours (6 and 10 White); getmove's
// position after its move with the other side to move, islegal's as given,
// and that of a getmove without a move as given. A board left turned round
// (the array's White as the engine's Black on the mirrored squares) makes
// the engine interface read and write every move turned.
TEST_F(SoveliandaBoardArray, TheEngineInterfaceFindsTheArraysPosition) {
    const std::string opened = "bbbbbbbbbb.b..b.w.w.w..wwwwwwwwwb";
    const std::string whiteStuck = Pos({"wa1", "bb2", "bc3", "be7"}, 'w');
    struct Case {
        const char* name;
        std::string position;
        bool byGetmove;
    };
    const Case cases[] = {
        {"getmove for Black", opened, true},
        {"getmove for White", kStart, true},
        {"getmove among kings", Pos({"Wa1", "wc3", "Bh8", "bf6", "bd8"}, 'b'), true},
        {"islegal for Black", opened, false},
        {"islegal for White", Pos({"Wa1", "wc3", "Bh8", "bf6", "bd8"}, 'w'), false},
        {"getmove without a move", whiteStuck, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on " + c.position);
        LoadPosition(kStart);
        const rref::Position p = rref::FromText(c.position);
        const int color = p.whiteToMove ? 2 : 1;
        Array b = ArrayOf(p);
        HostMoveRecord r;
        std::string expected = c.position;
        if (c.byGetmove) {
            int playnow = 0;
            ASSERT_NE(sov::getmove(b.a, color, 0.02, nullptr, &playnow, 0, 0, &r), 0);
            if (!rref::Generator(p).LegalMoves().empty()) expected = rref::ToText(ReferenceOf(b, color ^ 3));
        } else {
            const rref::Move m = rref::Generator(p).LegalMoves().front();
            ASSERT_EQ(sov::islegal(b.a, color, SquareNumber(m.from % 8, 7 - m.from / 8),
                                   SquareNumber(m.to % 8, 7 - m.to / 8), &r),
                      1);
        }
        EXPECT_EQ(PositionText(), expected);
    }
}

TEST_F(SoveliandaBoardArray, GetmoveWithNoMoveOrAStopAtEntry) {
    // No move: result 2, the array unchanged.
    Array b = ArrayOf(rref::FromText(Pos({"bc3", "bd4"}, 'w')));
    const Array before = b;
    HostMoveRecord r = Sentinel();
    EXPECT_EQ(sov::getmove(b.a, 2, 0.05, nullptr, nullptr, 0, 0, &r), 2);
    EXPECT_TRUE(SameArray(b, before));
    // playnow already set: a move of this position at once; the flag is only read.
    b = InitialArray();
    int playnow = 1;
    EXPECT_EQ(sov::getmove(b.a, 1, 1000.0, nullptr, &playnow, 0, 0, nullptr), 3);
    EXPECT_EQ(playnow, 1);
    int moved = 0;
    for (const rref::Move& m : rref::Generator(ReferenceOf(InitialArray(), 1)).LegalMoves())
        moved += SameArray(b, ArrayOf(rref::Apply(ReferenceOf(InitialArray(), 1), m)));
    EXPECT_EQ(moved, 1);
    // A won position: result 1.
    b = ArrayOf(rref::FromText(Pos({"wc3", "we3", "bd4"}, 'w')));
    EXPECT_EQ(sov::getmove(b.a, 2, 0.05, nullptr, nullptr, 0, 0, nullptr), 1);
}

// Input an outside host may send wrongly is refused: result 0, the array
// and the record untouched.
TEST_F(SoveliandaBoardArray, RefusesBadInput) {
    struct Case {
        const char* what;
        int color;
        int x, y, value;  // one dark square changed (x < 0: none)
        double time;
    };
    const Case cases[] = {
        {"colour 0", 0, -1, 0, 0, 0.01},
        {"colour 3", 3, -1, 0, 0, 0.01},
        {"colour -1", -1, -1, 0, 0, 0.01},
        {"code 7", 2, 3, 3, 7, 0.01},
        {"code 3", 2, 3, 3, 3, 0.01},
        {"code 16", 2, 3, 3, 16, 0.01},
        {"code -6", 2, 3, 3, -6, 0.01},
        {"code 14", 2, 3, 3, 14, 0.01},
        {"thirteen pieces of one colour", 2, 3, 3, 6, 0.01},
        {"time not a number", 2, -1, 0, 0, std::nan("")},
    };
    for (const Case& c : cases) {
        Array b = InitialArray();
        if (c.x >= 0) b.a[c.x][c.y] = c.value;
        const Array before = b;
        HostMoveRecord r = Sentinel();
        char str[sov::kBoardArrayTextSize] = "untouched";
        EXPECT_EQ(sov::getmove(b.a, c.color, c.time, str, nullptr, 0, 0, &r), 0) << c.what;
        EXPECT_TRUE(SameArray(b, before)) << c.what;
        EXPECT_TRUE(SameRecord(r, Sentinel())) << c.what;
        EXPECT_STREQ(str, "untouched") << c.what;
        if (std::isnan(c.time)) continue;
        EXPECT_EQ(sov::islegal(b.a, c.color, 11, 15, &r), 0) << c.what;
        EXPECT_TRUE(SameRecord(r, Sentinel())) << c.what;
    }
    EXPECT_EQ(sov::getmove(nullptr, 2, 0.01, nullptr, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(sov::islegal(nullptr, 2, 11, 15, nullptr), 0);
    // Light squares are never read; odd times are clamped.
    Array b = InitialArray();
    b.a[0][1] = 99;
    b.a[7][0] = -3;
    EXPECT_EQ(sov::getmove(b.a, 2, -5.0, nullptr, nullptr, 0, 0, nullptr), 3);
    EXPECT_EQ(b.a[0][1], 99);
    b = InitialArray();
    EXPECT_EQ(sov::getmove(b.a, 2, 0.0, nullptr, nullptr, 0, 0, nullptr), 3);
}

TEST_F(SoveliandaBoardArray, Commands) {
    const struct {
        const char* command;
        const char* reply;  // null: untouched
        int result;
    } cases[] = {
        {"name", "Sovelianda v. 1.01", 1},
        {"help", "missing.htm", 1},
        {"set hashsize 500", " hash size set on 128", 1},
        {"set hashsize 64", " hash size set on 64", 1},
        {"set hashsize 0", nullptr, 0},
        {"set hashsize", nullptr, 0},
        {"set hashsize many", nullptr, 0},
        {"get protocolversion", "2", 1},
        {"get gametype", "25", 1},
        {"set book on", nullptr, 0},
        {"get book", nullptr, 0},
        {"Name", nullptr, 0},
        {"", nullptr, 0},
        {"set hashsize -5", " hash size set on 128", 1},
        {"set hashsize 99999999999999999999", " hash size set on 128", 1},
    };
    for (const auto& c : cases) {
        std::vector<char> reply(sov::kBoardArrayTextSize, 'x');
        reply.back() = '\0';
        const std::string before(reply.data());
        EXPECT_EQ(sov::enginecommand(c.command, reply.data()), c.result) << c.command;
        EXPECT_EQ(std::string(reply.data()), c.reply ? std::string(c.reply) : before) << c.command;
    }
    // After "set hashsize 0" the size is what it was.
    std::vector<char> reply(sov::kBoardArrayTextSize);
    ASSERT_EQ(sov::enginecommand("set hashsize 3", reply.data()), 1);
    ASSERT_EQ(sov::enginecommand("set hashsize 0", reply.data()), 0);
    ASSERT_EQ(sov::enginecommand("get hashsize", reply.data()), 1);
    EXPECT_EQ(std::string(reply.data()),
              "hash size on 3 count " + std::to_string(sov::TableEntriesFor(3) - 1));
    ASSERT_EQ(sov::enginecommand("about", reply.data()), 1);
    const std::string about = reply.data();
    EXPECT_EQ(about.rfind("\n Sovelianda v. 1.01\n", 0), 0u);
    EXPECT_NE(about.find("\n Engine which plays Russian checkers\n"), std::string::npos);
    EXPECT_NE(about.find("\n 2006\n"), std::string::npos);
    // Words longer than the word buffers, and null pointers.
    const std::string huge = "set " + std::string(10000, 'h') + " " + std::string(10000, '1');
    EXPECT_EQ(sov::enginecommand(huge.c_str(), reply.data()), 0);
    EXPECT_EQ(sov::enginecommand(nullptr, reply.data()), 0);
    EXPECT_EQ(sov::enginecommand("name", nullptr), 0);
}

// Random arrays (mostly valid, some with bad codes or too many pieces),
// random colours, squares and times: nothing is written out of place, a
// refused call leaves everything as it was and an accepted one leaves a
// position with valid codes.
TEST_F(SoveliandaBoardArray, Fuzz) {
    std::mt19937 rng(5107);
    const int codes[] = {0, 0, 0, 5, 6, 9, 10, 5, 6};
    for (int round = 0; round < 300; ++round) {
        Array b{};
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) b.a[x][y] = (x + y) % 2 ? static_cast<int>(rng()) : codes[rng() % 9];
        if (rng() % 8 == 0) b.a[2 * (rng() % 4)][0] = static_cast<int>(rng() % 20) - 3;
        const int color = rng() % 10 == 0 ? static_cast<int>(rng() % 5) - 1 : 1 + static_cast<int>(rng() % 2);
        const Array before = b;
        auto str = std::make_unique<char[]>(sov::kBoardArrayTextSize);
        HostMoveRecord r = Sentinel();
        int result;
        if (rng() % 2) {
            int playnow = static_cast<int>(rng() % 2);
            result = sov::getmove(b.a, color, 0.001 * (rng() % 5), str.get(), rng() % 3 ? &playnow : nullptr, 0, 0,
                                  rng() % 4 ? &r : nullptr);
        } else {
            result = sov::islegal(b.a, color, static_cast<int>(rng() % 40) - 4, static_cast<int>(rng() % 40) - 4,
                                  rng() % 4 ? &r : nullptr);
        }
        ASSERT_GE(result, 0);
        ASSERT_LE(result, 3);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                if ((x + y) % 2) {
                    ASSERT_EQ(b.a[x][y], before.a[x][y]);
                } else if (!SameArray(b, before)) {
                    const int v = b.a[x][y];
                    ASSERT_TRUE(v == 0 || v == 5 || v == 6 || v == 9 || v == 10) << v;
                }
            }
        if (r.jumps != Sentinel().jumps) {
            ASSERT_GE(r.jumps, 0);
            ASSERT_LE(r.jumps, 12);
        }
        std::string command;
        const char* words[] = {"set", "get", "hashsize", "name", "about", "book", "gametype", "17", "-3", "0", ""};
        for (int w = 0; w < 3; ++w) command += std::string(words[rng() % 11]) + (rng() % 2 ? " " : "");
        std::vector<char> reply(sov::kBoardArrayTextSize, '\0');
        const int c = sov::enginecommand(command.c_str(), reply.data());
        ASSERT_TRUE(c == 0 || c == 1);
    }
}

// With a millisecond and 14 kings on the board, getmove is broken off in
// its first iteration (a clock that runs a second on at every reading shows
// the limit is read there) and plays the position's first generated move.
long gFakeClockMs = 0;
long FastClock() { return gFakeClockMs += 1000; }

TEST_F(SoveliandaBoardArray, AMillisecondAmongKingsStillPlaysALegalMove) {
    const rref::Position p = rref::FromText("BBBWWWBWB.w.B.W.WbBWBwWbbb.W..W.w");
    Array b = ArrayOf(p);
    char str[sov::kBoardArrayTextSize];
    int playnow = 0;
    HostMoveRecord r = Sentinel();
    sov::SetClockForTests(FastClock);
    const int result = sov::getmove(b.a, 2, 0.001, str, &playnow, 0, 0, &r);
    sov::SetClockForTests(nullptr);
    EXPECT_TRUE(result >= 1 && result <= 3) << result;
    EXPECT_EQ(std::string(str).rfind("Done... [depth: 0]", 0), 0u) << str;
    EXPECT_LE(sov::SearchNodes, 2048u);
    bool legal = false;
    for (const rref::Move& m : rref::Generator(p).LegalMoves()) legal = legal || SameArray(b, ArrayOf(rref::Apply(p, m)));
    EXPECT_TRUE(legal) << rref::ToText(ReferenceOf(b, 1));
}

}  // namespace
