// The probe: the win/loss/draw value of a ProbeBoard from the side to move's
// view, read from the current rule set's tables. Probes only read, so any
// number of them may run at once.
#include "tabelink_imp.h"

int32_t EI_CALL TabelinkGetResultBoard(Tabelink* self, const uint8_t* board, int32_t /*flags*/) {
    if (!self || !board) return ResultUnknown;
    const TabelinkImp* imp = ImpOf(self);
    const RuleSetTables* set = imp->current.load(std::memory_order_acquire);

    // Side A is the side to move (its men move towards squares 0..3), side B
    // the other side. A board with a man where it would have been crowned
    // has no answer; nor has one with a square code other than the four
    // piece codes and EmptyProbeSquare (every engine sends 4 for an empty
    // square: any other code is a board built wrongly, and counting it as
    // empty would answer, say, a loss for 32 bytes of 0xFF); nor has one
    // with more pieces than any table holds, unless a side has no piece at
    // all. The pieces go into four sets of squares (bit s = square s) by
    // kind.
    uint32_t sets[4] = {0, 0, 0, 0};
    int counts[4] = {0, 0, 0, 0};
    for (int s = 0; s < 32; ++s) {
        int kind;
        switch (board[s]) {
            case SideToMoveMan:
                if (s < 4) return ResultUnknown;
                kind = KindWhiteMan;
                break;
            case OtherSideMan:
                if (s >= 28) return ResultUnknown;
                kind = KindBlackMan;
                break;
            case SideToMoveKing:
                kind = KindWhiteKing;
                break;
            case OtherSideKing:
                kind = KindBlackKing;
                break;
            case EmptyProbeSquare:
                continue;
            default:
                return ResultUnknown;
        }
        sets[kind] |= 1u << s;
        ++counts[kind];
    }
    const int piecesA = counts[KindWhiteKing] + counts[KindWhiteMan];
    const int piecesB = counts[KindBlackKing] + counts[KindBlackMan];

    // A side without pieces has lost, or in a give-away rule set has won,
    // however many pieces the other side has: no table is needed.
    const bool giveAway = set && set->row->giveAway;
    if (piecesA == 0) return giveAway ? ResultWin : ResultLoss;
    if (piecesB == 0) return giveAway ? ResultLoss : ResultWin;

    if (piecesA + piecesB > kEgdbMaxPieces) return ResultUnknown;
    if (!set || static_cast<uint32_t>(piecesA + piecesB) > set->maxPieces.load(std::memory_order_acquire))
        return ResultUnknown;
    const TableRecord* table =
        set->DatabaseTable[DbSlot(counts[KindWhiteKing], counts[KindBlackKing], counts[KindWhiteMan],
                                  counts[KindBlackMan])]
            .load(std::memory_order_acquire);
    if (!table) return ResultUnknown;

    const uint32_t index = static_cast<uint32_t>(
        PositionIndexOfMasks(sets[KindWhiteKing], sets[KindBlackKing], sets[KindWhiteMan], sets[KindBlackMan]));
    if (index / 4 >= table->count) return ResultUnknown;
    switch (GetDbValue(table->bytes, index)) {
        case DbWin:
            return ResultWin;
        case DbLoss:
            return ResultLoss;
        case DbDraw:
            return ResultDraw;
        default:
            return ResultUnknown;  // never in a file that was accepted
    }
}
