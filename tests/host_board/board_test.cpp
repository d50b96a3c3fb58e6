// The host board: piece lists, positions as text, square names and move texts.
#include <gtest/gtest.h>

#include "host_board_test_util.h"

using namespace hbt;

namespace {

const char* const kInitial = INITIAL_POSITION_STRING;

using BoardModelTest = HostBoardTest;

TEST_F(BoardModelTest, InitialPositionRoundTripsThroughItsText) {
    SetInitialPosition();
    EXPECT_EQ(CurrentPosition(), kInitial);
    EXPECT_EQ(SideToMove, kWhiteToMove);
    EXPECT_EQ(KingMoveCount, 0);
    std::vector<int> white = ListCells(WhitePieces, WhitePiecesEnd);
    std::vector<int> black = ListCells(BlackPieces, BlackPiecesEnd);
    // The lists hold cell numbers, not square numbers. White runs from 27 to 39 without 31 and
    // Black from 5 to 17 without 13; the cells in those gaps hold no square (Board[13] is checked
    // as off-board below).
    EXPECT_EQ(white, (std::vector<int>{27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39}));
    EXPECT_EQ(black, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17}));
    EXPECT_TRUE(BoardAndListsAgree());

    // Spoil the board, then read the text back: the same board and lists.
    KingMoveCount = 17;
    // Setting the count to 17 here shows that reading a position resets KingMoveCount to 0 rather
    // than keeping what was there.
    ClearBoard();
    // The side is flipped to Black, so the check after reading proves that the side comes from the
    // text's last character.
    SideToMove = kBlackToMove;
    PositionStringToBoard(kInitial);
    EXPECT_EQ(CurrentPosition(), kInitial);
    EXPECT_EQ(KingMoveCount, 0);
    EXPECT_EQ(ListCells(WhitePieces, WhitePiecesEnd), white);
    EXPECT_EQ(ListCells(BlackPieces, BlackPiecesEnd), black);
    EXPECT_TRUE(BoardAndListsAgree());
}

// Clearing empties only the cells and the piece lists; the side to move and the king-move counter
// set just before are kept.
TEST_F(BoardModelTest, ClearBoardKeepsSideAndKingMoveCount) {
    SideToMove = kBlackToMove;
    KingMoveCount = 5;
    ClearBoard();
    // Thirty-two dots then 'b': every square is empty, and the side character still shows the
    // kBlackToMove set before clearing.
    EXPECT_EQ(CurrentPosition(), std::string(32, '.') + "b");
    EXPECT_EQ(KingMoveCount, 5);
    EXPECT_EQ(WhitePieceCount(), 0);
    EXPECT_EQ(BlackPieceCount(), 0);
    EXPECT_TRUE(BoardAndListsAgree());
}

TEST_F(BoardModelTest, OnlyALowerCaseWSetsWhiteToMove) {
    struct Case {
        char side;
        uint8_t expected;
    };
    // Only 'w' yields White. 'b', 'W', NUL and 'x' all yield Black, so the parser tests for the
    // one character that means White.
    const Case cases[] = {{'w', kWhiteToMove}, {'b', kBlackToMove}, {'W', kBlackToMove}, {'\0', kBlackToMove},
                          {'x', kBlackToMove}};
    for (const Case& c : cases) {
        // The buffer takes kPositionStringSize bytes of the initial text; then index 32, the side
        // character, is overwritten for each case.
        char pos[kPositionStringSize];
        memcpy(pos, kInitial, sizeof pos);
        pos[32] = c.side;
        // Each case starts from the opposite side, so a pass shows that the parse wrote SideToMove
        // rather than leaving it alone.
        SideToMove = c.expected == kWhiteToMove ? kBlackToMove : kWhiteToMove;
        PositionStringToBoard(pos);
        EXPECT_EQ(SideToMove, c.expected) << "side character " << int(c.side);
    }
}

TEST_F(BoardModelTest, UnknownSquareCharacterKeepsThePreviousCell) {
    // b8 holds a black man in the initial position; 'x' leaves it, and the
    // lists are rebuilt from what the board holds.
    std::string pos = std::string(32, '.') + "w";
    pos[SquareIndex("b8")] = 'x';
    // Upper case is a king: 'W' on c3 puts a white king on that cell.
    pos[SquareIndex("c3")] = 'W';
    PositionStringToBoard(pos.c_str());
    EXPECT_EQ(Board[Cell("b8")].flags, uint32_t{CellBlackMan});
    EXPECT_EQ(Board[Cell("c3")].flags, uint32_t{CellWhiteKing});
    // Each list holds exactly one entry, so the lists are rebuilt from the board's cells after the
    // text is applied, not counted from the text alone.
    EXPECT_EQ(ListCells(BlackPieces, BlackPiecesEnd), (std::vector<int>{Cell("b8")}));
    EXPECT_EQ(ListCells(WhitePieces, WhitePiecesEnd), (std::vector<int>{Cell("c3")}));
    EXPECT_TRUE(BoardAndListsAgree());
}

TEST_F(BoardModelTest, MorePiecesThanAListHoldsKeepsBoardAndListsInStep) {
    // Not from a file (files are validated), but the board must stay sound:
    // 20 white men, only 16 fit the list.
    std::string pos = std::string(20, 'w') + std::string(12, '.') + "w";
    PositionStringToBoard(pos.c_str());
    // The list stops at kPieceListSize entries; since the board and lists agree, the extra men
    // were not left on cells without a list slot.
    EXPECT_EQ(WhitePieceCount(), kPieceListSize);
    EXPECT_TRUE(BoardAndListsAgree());
    // Placing beyond a full list leaves the cell as it was.
    int free = SquareOrder[25];
    PlaceWhiteMan(free);
    EXPECT_EQ(Board[free].flags, uint32_t{CellEmpty});
    EXPECT_EQ(WhitePieceCount(), kPieceListSize);
}

TEST_F(BoardModelTest, RemovePieceMovesTheLastEntryIntoTheGap) {
    ClearBoard();
    PlaceWhiteMan(Cell("a1"));
    PlaceWhiteMan(Cell("c3"));
    PlaceWhiteMan(Cell("e5"));
    // Removing a1, the first entry, moves e5, the last one, into slot 0 while c3 keeps slot 1. The
    // list order changes, and the moved cell's slot pointer must follow it.
    RemovePiece(&Board[Cell("a1")]);
    EXPECT_EQ(ListCells(WhitePieces, WhitePiecesEnd), (std::vector<int>{Cell("e5"), Cell("c3")}));
    EXPECT_EQ(Board[Cell("e5")].slot, &WhitePieces[0]);
    EXPECT_EQ(Board[Cell("c3")].slot, &WhitePieces[1]);
    EXPECT_EQ(Board[Cell("a1")].flags, uint32_t{CellEmpty});
    EXPECT_TRUE(BoardAndListsAgree());

    // Empty and off-board cells are left alone.
    RemovePiece(&Board[Cell("a1")]);
    // Board[0] and Board[13] are off-board; removing from them must change neither their flags nor
    // the white count.
    RemovePiece(&Board[0]);
    RemovePiece(&Board[13]);
    EXPECT_EQ(WhitePieceCount(), 2);
    EXPECT_EQ(Board[0].flags, uint32_t{CellOff});
    EXPECT_EQ(Board[13].flags, uint32_t{CellOff});
    EXPECT_TRUE(BoardAndListsAgree());

    // The last entry itself.
    RemovePiece(&Board[Cell("c3")]);
    EXPECT_EQ(ListCells(WhitePieces, WhitePiecesEnd), (std::vector<int>{Cell("e5")}));
    EXPECT_TRUE(BoardAndListsAgree());
}

// The PDN text is the side letter, then White's and Black's square numbers (string index plus one)
// as comma lists, with K before each king.
TEST_F(BoardModelTest, PositionTextInPdnForm) {
    struct Case {
        std::string position;
        std::string fen;
    };
    std::string kingFirst = std::string(32, '.') + "w";
    // Traced: index 20 'W' gives "K21" and index 21 'w' gives "22", both for White; index 0 'b'
    // gives Black's "1". The result is "W:WK21,22:B1".
    kingFirst[20] = 'W';  // square 21
    kingFirst[21] = 'w';
    kingFirst[0] = 'b';
    std::string kingLater = std::string(32, '.') + "b";
    kingLater[21] = 'w';  // square 22
    kingLater[22] = 'W';  // square 23
    kingLater[1] = 'B';   // square 2
    kingLater[31] = 'b';  // square 32
    std::string noBlack = std::string(32, '.') + "w";
    // A side with no pieces still prints its letter followed by an empty list, as in "W:WK32:B".
    noBlack[31] = 'W';
    std::string bigSide = std::string(kInitial);
    bigSide[32] = 'W';
    const Case cases[] = {
        {kInitial, "W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12"},
        {kingFirst, "W:WK21,22:B1"},
        {kingLater, "B:W22,K23:BK2,32"},
        {noBlack, "W:WK32:B"},
        {std::string(32, '.') + "b", "B:W:B"},
        // The PDN text reads an upper-case side as White.
        {bigSide, "W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12"},
    };
    for (const Case& c : cases) {
        char out[kFenTextSize];
        PositionStringToFen(c.position.c_str(), out);
        EXPECT_EQ(std::string(out), c.fen) << c.position;
    }
    // The longest text of any 32 squares fits its buffer.
    std::string full = std::string(16, 'W') + std::string(16, 'B') + "w";
    char out[kFenTextSize];
    PositionStringToFen(full.c_str(), out);
    EXPECT_LT(strlen(out), size_t{kFenTextSize});
}

TEST_F(BoardModelTest, SquareNamesAndCells) {
    struct Case {
        const char* name;
        int cell;
    };
    // On the top row, b8 is cell 5 and h8 is cell 8. a7 opens the next row at 9, c3 is 28 and the
    // bottom row runs from a1 at 36 to g1 at 39.
    const Case named[] = {{"b8", 5}, {"h8", 8}, {"a7", 9}, {"c3", 28}, {"a1", 36}, {"g1", 39}, {"h2", 35}};
    for (const Case& c : named) {
        // SquareFromName returns a cell pointer, and CellNumber turns it back into an index for
        // the comparison.
        EXPECT_EQ(CellNumber(SquareFromName(c.name)), c.cell) << c.name;
        char out[kSquareNameSize];
        SquareName(&Board[c.cell], out);
        EXPECT_STREQ(out, c.name);
    }
    // Every playable cell's name leads back to it.
    for (int i = 0; i < 32; ++i) {
        char out[kSquareNameSize];
        SquareName(&Board[SquareOrder[i]], out);
        EXPECT_EQ(CellNumber(SquareFromName(out)), SquareOrder[i]);
    }
}

TEST_F(BoardModelTest, SquareFromNameNeverLeavesTheTable) {
    // A light square is cell 0; so is anything that is not a square name,
    // and nothing past the text's end is read.
    const char* names[] = {"a8", "b1", "h1", "i1", "a9", "a0", "`1", "h:", "A1", "C3", "", "c", "3c", ":3", "\xff\xff"};
    for (const char* name : names) {
        auto text = ExactText(name);
        EXPECT_EQ(SquareFromName(text.get()), &Board[0]) << name;
    }
    // A single letter is not a square name, while a dark square's two characters are.
    EXPECT_FALSE(IsSquareName("c"));
    EXPECT_TRUE(IsSquareName("a8"));
}

TEST_F(BoardModelTest, ParseSimpleMoveOfShortTextsReadsNothingBeyond) {
    MoveRecord m;
    for (const char* text : {"", "c", "c3", "c3d"}) {
        auto buf = ExactText(text);
        ParseSimpleMove(buf.get(), &m);
        // For any text shorter than four characters, the destination is cell 0 and no capture is
        // recorded.
        EXPECT_EQ(m.to, &Board[0]) << text;
        EXPECT_EQ(m.captured[0], nullptr);
    }
    auto buf = ExactText("c3d4");
    ParseSimpleMove(buf.get(), &m);
    // c3 is cell 28 and d4 is cell 24, so a white step toward rank 8 lowers the cell index.
    EXPECT_EQ(CellNumber(m.from), 28);
    EXPECT_EQ(CellNumber(m.to), 24);
    EXPECT_EQ(m.promotion, 0);
}

TEST_F(BoardModelTest, MoveTexts) {
    MoveRecord quiet{};
    quiet.from = &Board[Cell("c3")];
    quiet.to = &Board[Cell("d4")];
    char shortText[kShortMoveTextSize];
    char fullText[kFullMoveTextSize];
    ShortMoveTextOf(&quiet, shortText);
    FullMoveTextOf(&quiet, fullText);
    // For a quiet move, the short text joins from and to with '-' and the full text writes them
    // side by side.
    EXPECT_STREQ(shortText, "c3-d4");
    EXPECT_STREQ(fullText, "c3d4");

    // A king that captures round a loop lands on its own origin.
    MoveRecord loop{};
    loop.from = loop.to = &Board[Cell("c1")];
    const char* taken[] = {"d2", "d4", "b4", "b2"};
    for (int k = 0; k < 4; ++k) loop.captured[k] = &Board[Cell(taken[k])];
    ShortMoveTextOf(&loop, shortText);
    FullMoveTextOf(&loop, fullText);
    // The short form of a capture gives only origin and landing joined by ':', so a loop reads
    // "c1:c1". The full form puts every captured square between them.
    EXPECT_STREQ(shortText, "c1:c1");
    EXPECT_STREQ(fullText, "c1:d2:d4:b4:b2:c1");

    // Twelve captures leave no room for a null entry; the text stops at the
    // twelfth and fits its 42 bytes.
    MoveRecord twelve{};
    twelve.from = &Board[Cell("a1")];
    twelve.to = &Board[Cell("h8")];
    for (int k = 0; k < 12; ++k) twelve.captured[k] = &Board[SquareOrder[k + 4]];
    EXPECT_EQ(CapturedCount(&twelve), 12);
    FullMoveTextOf(&twelve, fullText);
    // Fourteen squares of two characters plus thirteen colons make 41 characters, or 42 bytes with
    // the terminator.
    EXPECT_EQ(strlen(fullText), size_t{41});
    EXPECT_EQ(std::string(fullText), "a1:a7:c7:e7:g7:b6:d6:f6:h6:a5:c5:e5:g5:h8");
}

// This is a plain TEST because validation works on the text alone and needs no board fixture.
TEST(ValidatePositionString, AcceptsSoundPositionsAndSaysWhyOthersAreRefused) {
    std::string thirteenWhite = std::string(kInitial);
    // a5 and b4 are empty in the initial position, so each change adds a thirteenth piece to one
    // side.
    thirteenWhite[SquareIndex("a5")] = 'W';
    std::string thirteenBlack = std::string(kInitial);
    thirteenBlack[SquareIndex("b4")] = 'B';
    // The side becomes 'b' so the thirteen-piece refusal is also met with Black to move.
    thirteenBlack[32] = 'b';
    std::string badSquare = std::string(kInitial);
    badSquare[SquareIndex("e5")] = 'x';
    std::string upperSide = std::string(kInitial);
    // PositionStringToFen reads this 'W' as White, but validation refuses it.
    upperSide[32] = 'W';
    std::string kings = std::string(32, '.') + "b";
    kings[0] = 'W';
    kings[31] = 'B';

    struct Case {
        std::string text;
        bool sound;
    };
    // The refused cases are one character too few or too many, a trailing carriage return,
    // truncated and empty texts, an unknown square or side character, and thirteen pieces on one
    // side.
    const Case cases[] = {
        {kInitial, true},
        {kings, true},
        {std::string(32, '.') + "w", true},
        {std::string(kInitial).substr(0, 32), false},  // no side to move
        {std::string(kInitial) + "w", false},          // 34 characters
        {std::string(kInitial) + "\r", false},
        {std::string(kInitial).substr(0, 20), false},
        {"", false},
        {badSquare, false},
        {upperSide, false},
        {std::string(kInitial).substr(0, 32) + "x", false},
        {thirteenWhite, false},
        {thirteenBlack, false},
    };
    for (const Case& c : cases) {
        auto text = ExactText(c.text);
        const char* why = ValidatePositionString(text.get());
        if (c.sound) {
            EXPECT_EQ(why, nullptr) << c.text << ": " << why;
        } else {
            ASSERT_NE(why, nullptr) << c.text;
            // Every refusal must come with a readable reason of more than ten characters.
            EXPECT_GT(strlen(why), size_t{10});
        }
    }
    // A null pointer gets a reason back like any other refused text.
    EXPECT_NE(ValidatePositionString(nullptr), nullptr);
    EXPECT_STREQ(ValidatePositionString(thirteenWhite.c_str()), "The position has more than 12 white pieces");
}

}  // namespace
