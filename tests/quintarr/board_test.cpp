// Square sets, the fixed tables, the bit operations, keys and the
// position-string reader.
#include <string.h>

#include "quintarr_test_support.h"

namespace {

using namespace qtest;

// Builds a mask as the OR of each named square; a light or off-board name adds nothing, since Sq
// gives 0 for it.
Mask Set(std::initializer_list<const char*> names) {
    Mask m = 0;
    for (const char* n : names) m |= Sq(n);
    return m;
}

TEST(QuintarrBits, BitIndexOfEverySingleBitAndOfTheEmptyMask) {
    // Each single bit n maps back to n, and the empty mask also gives 0, the index of a1, so
    // BitIndex alone cannot tell an empty mask from a1.
    for (int n = 0; n < 64; ++n) EXPECT_EQ(BitIndex(Mask{1} << n), n) << n;
    EXPECT_EQ(BitIndex(0), 0);
}

TEST(QuintarrBits, LowestAndHighestBit) {
    EXPECT_EQ(LowestBit(Set({"c3", "h8"})), Sq("c3"));
    Mask m = Set({"c3", "h8"});
    KeepHighestBit(&m);
    EXPECT_EQ(m, Sq("h8"));
    // An empty mask stays empty rather than gaining a bit.
    Mask empty = 0;
    KeepHighestBit(&empty);
    EXPECT_EQ(empty, 0u);
}

TEST(QuintarrBits, SquareNamesAndNumbering) {
    // Bit n is row*8 + column counted from a1, so h8 (7*8+7) is bit 63; light and off-board names
    // give 0, and light squares are named by two spaces.
    EXPECT_EQ(Sq("a1"), Mask{1});
    EXPECT_EQ(Sq("h8"), Mask{1} << 63);
    EXPECT_EQ(Sq("b1"), 0u) << "a light square";
    EXPECT_EQ(Sq("i1"), 0u);
    EXPECT_EQ(Sq("a9"), 0u);
    EXPECT_STREQ(kTables.squareNames[0], "a1");
    EXPECT_STREQ(kTables.squareNames[63], "h8");
    EXPECT_STREQ(kTables.squareNames[1], "  ");
    // PositionString order: b8, d8, f8, h8, a7, ..., a1, c1, e1, g1.
    EXPECT_EQ(kTables.stringSquareBits[0], Sq("b8"));
    EXPECT_EQ(kTables.stringSquareBits[4], Sq("a7"));
    EXPECT_EQ(kTables.stringSquareBits[28], Sq("a1"));
    EXPECT_EQ(kTables.stringSquareBits[31], Sq("g1"));
    // The 32 string squares together cover exactly the dark squares.
    Mask all = 0;
    for (Mask b : kTables.stringSquareBits) all |= b;
    EXPECT_EQ(all, kDarkSquares);
}

TEST(QuintarrTables, RayMasks) {
    // A ray holds the squares beyond the start up to the edge, without the start itself; h2 has no
    // square to its SE, and every light square has empty rays.
    EXPECT_EQ(kTables.rayMasks[kNW][BitIndex(Sq("c1"))], Set({"b2", "a3"}));
    EXPECT_EQ(kTables.rayMasks[kNE][BitIndex(Sq("a1"))], Set({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
    EXPECT_EQ(kTables.rayMasks[kNW][BitIndex(Sq("h2"))], Set({"g3", "f4", "e5", "d6", "c7", "b8"}));
    EXPECT_EQ(kTables.rayMasks[kSE][BitIndex(Sq("h2"))], 0u);
    for (int d = 0; d < 4; ++d)
        for (int n = 0; n < 64; ++n)
            if (!kTables.squareBits[n]) {
                EXPECT_EQ(kTables.rayMasks[d][n], 0u);
            }
}

TEST(QuintarrTables, EdgeMasks) {
    EXPECT_EQ(kTables.stepEdgeMasks[kNW], Set({"a1", "a3", "a5", "a7", "b8", "d8", "f8", "h8"}));
    EXPECT_EQ(kTables.stepEdgeMasks[kNE], Set({"h2", "h4", "h6", "b8", "d8", "f8", "h8"}));
    EXPECT_EQ(kTables.stepEdgeMasks[kSW], Set({"a1", "c1", "e1", "g1", "a3", "a5", "a7"}));
    EXPECT_EQ(kTables.stepEdgeMasks[kSE], Set({"a1", "c1", "e1", "g1", "h2", "h4", "h6", "h8"}));
    // 0x03 in each byte marks columns a and b, 0xC0 columns g and h, and 0xFFFF rows 1 and 2; a
    // jump edge square is one from which a second step in that direction would leave the board.
    const Mask colsAB = 0x0303030303030303ull, colsGH = 0xC0C0C0C0C0C0C0C0ull;
    const Mask rows12 = 0xFFFFull, rows78 = 0xFFFFull << 48;
    EXPECT_EQ(kTables.jumpEdgeMasks[kNW], kDarkSquares & (colsAB | rows78));
    EXPECT_EQ(kTables.jumpEdgeMasks[kNE], kDarkSquares & (colsGH | rows78));
    EXPECT_EQ(kTables.jumpEdgeMasks[kSW], kDarkSquares & (colsAB | rows12));
    EXPECT_EQ(kTables.jumpEdgeMasks[kSE], kDarkSquares & (colsGH | rows12));
}

TEST(QuintarrTables, TurnMasks) {
    // A turn mask starts at its own square and runs along the ray, so c3 NW gives c3, b4, a5.
    EXPECT_EQ(kTables.turnMasks[kNW][BitIndex(Sq("c3"))], Set({"c3", "b4", "a5"}));
    EXPECT_EQ(kTables.turnMasks[kNW][BitIndex(Sq("d4"))], Set({"d4", "c5", "b6"}));
    // No capture NW can land on c1 (nothing lies two squares SE of it).
    EXPECT_EQ(kTables.turnMasks[kNW][BitIndex(Sq("g1"))], 0u);
    // Along every ray the turning squares form one run starting at s, so a
    // scan may stop at the first square outside the mask.
    for (int d = 0; d < 4; ++d)
        for (int s = 0; s < 64; ++s) {
            const Mask t = kTables.turnMasks[d][s];
            if (!t) continue;
            bool outside = false;
            Mask l = Mask{1} << s;
            // Walks from s one step at a time until a step edge; a square inside the mask after
            // one outside it would break the single run.
            for (;;) {
                if (!(l & t)) {
                    outside = true;
                } else {
                    EXPECT_FALSE(outside) << "direction " << d << " square " << s;
                }
                if (l & kTables.stepEdgeMasks[d]) break;
                l = Step(l, d);
            }
        }
}

TEST(QuintarrKeys, DrawnFromTheSharedGeneratorTheSameOnEveryLoad) {
    SeedRandomGenerator();  // as after loading the library
    InitTables();
    // The first two draws of the generator make the white-man key of a1.
    EXPECT_EQ(SquareKeys[kWhiteMenKeys][0], 0x4890D6A4039B11BFull);
    EXPECT_EQ(SquareKeys[kWhiteMenKeys][1], 0xA7E3A10437539B8Aull);
    uint64_t first[4][64];
    memcpy(first, SquareKeys, sizeof first);
    const uint64_t side = SideKey;
    // A second initialisation in the same load continues the sequence.
    InitTables();
    // The generator state carries on, so the keys drawn the second time differ.
    EXPECT_NE(SquareKeys[0][0], first[0][0]);
    // Another load starts from the seed table again.
    SeedRandomGenerator();
    // Reseeding restarts the same sequence, so every square key and the side key come out as on
    // the first load.
    InitTables();
    EXPECT_EQ(memcmp(first, SquareKeys, sizeof first), 0);
    EXPECT_EQ(SideKey, side);
}

TEST(QuintarrPositionString, ReadsPiecesSideLetterAndKey) {
    Placed s = FromText("bbbbbbbbbbbb........wwwwwwwwwwwww");
    EXPECT_EQ(s.side, kWhite);
    EXPECT_EQ(PopCount(s.pos.white), 12);
    EXPECT_EQ(PopCount(s.pos.black), 12);
    EXPECT_EQ(s.pos.kings, 0u);
    EXPECT_TRUE(s.pos.white & Sq("a1"));
    EXPECT_TRUE(s.pos.black & Sq("h8"));
    EXPECT_EQ(s.pos.key, PieceKey(s.pos)) << "White to move: no side key";
    char out[34];
    WritePositionString(s.pos, s.side, out);
    EXPECT_STREQ(out, "bbbbbbbbbbbb........wwwwwwwwwwwww");

    struct Case {
        char letter;
        int side;
    } cases[] = {{'w', kWhite}, {'W', kWhite}, {'b', kBlack}, {'B', kBlack}, {'.', kBlack}, {'x', kBlack}};
    // Only 'w' and 'W' give White; any other letter, even '.', gives Black, whose key also carries
    // SideKey.
    for (const Case& c : cases) {
        std::string text = "bbbbbbbbbbbb........wwwwwwwwwwwww";
        text[32] = c.letter;
        s = FromText(text);
        EXPECT_EQ(s.side, c.side) << c.letter;
        EXPECT_EQ(s.pos.key, PieceKey(s.pos) ^ (c.side == kBlack ? SideKey : 0)) << c.letter;
    }

    // Kings, unknown characters as empty squares, a text that ends early.
    s = FromText(Text({"Wc3", "bh8", "Bd8"}, 'b'));
    EXPECT_EQ(s.pos.kings, Sq("c3") | Sq("d8"));
    // Characters other than piece letters count as empty squares; only the first square, b8, holds
    // a man.
    std::string odd(32, 'x');
    odd[0] = 'w';
    s = FromText(odd + "w");
    EXPECT_EQ(s.pos.white, Sq("b8"));
    EXPECT_EQ(s.pos.black, 0u);
    // A text that ends after four squares fills only those and, lacking a side letter, leaves
    // Black to move.
    s = FromText("bbbb");
    EXPECT_EQ(PopCount(s.pos.black), 4);
    EXPECT_EQ(s.side, kBlack);
    Position p;
    int side;
    // A null string is refused rather than read.
    EXPECT_FALSE(ParsePositionString(nullptr, &p, &side));
}

}  // namespace
