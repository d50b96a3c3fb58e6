// The host's move generator, make/unmake, the check of engine move texts,
// the openings-file lines and the end of a match game.
#include "rules.h"

#include <ctype.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "game_record.h"
#include "highlight.h"
#include "match_state.h"
#include "platform.h"

MoveRecord HostMoveList[kHostMoveListSize];
MoveRecord* HostMoveListEnd = HostMoveList;
bool HostMoveListOverflow = false;

namespace {

const int kAllSteps[4] = {StepUpLeft, StepUpRight, StepDownLeft, StepDownRight};
// Black's order for quiet king slides and man continuations.
const int kBlackSteps[4] = {StepDownLeft, StepDownRight, StepUpLeft, StepUpRight};

inline bool IsEmpty(const BoardCell* cell) { return (cell->flags & CellEmpty) != 0; }

// Whether the cell is among the first count captured cells of the path.
bool AlreadyCaptured(const MoveRecord* path, int count, const BoardCell* cell) {
    for (int k = 0; k < count; ++k) {
        if (path->captured[k] == cell) return true;
    }
    return false;
}

// The test against pieces taken earlier in this capture. With fewer than
// three taken no repeat is possible on this board. A path already holding
// twelve captures can take no more (only an impossible position, with more
// than twelve pieces of a colour, could offer one).
bool MayCapture(const MoveRecord* path, int count, const BoardCell* cell) {
    if (count >= kMaxCaptures) return false;
    return count < 3 || !AlreadyCaptured(path, count, cell);
}

void AddQuietMove(BoardCell* from, BoardCell* to, uint8_t promotion) {
    MoveRecord* m = AppendMoveRecord();
    if (m == nullptr) return;
    m->from = from;
    m->to = to;
    m->promotion = promotion;
    m->captured[0] = nullptr;
    m->capturedFlags[0] = 0;
    m->sortKey = 0;
}

// Stores a finished capture path as a move landing on to.
void StoreCapture(const MoveRecord* path, int count, BoardCell* to, uint8_t promotion) {
    MoveRecord* m = AppendMoveRecord();
    if (m == nullptr) return;
    CopyCapturePath(m, path, count);
    m->to = to;
    m->promotion = promotion;
}

inline bool IsWhiteCrowningCell(const BoardCell* cell) {
    int n = CellNumber(cell);
    return n >= 5 && n <= 8;
}
inline bool IsBlackCrowningCell(const BoardCell* cell) {
    int n = CellNumber(cell);
    return n >= 36 && n <= 39;
}

void RemoveFromList(BoardCell**& end, BoardCell* cell) {
    BoardCell** entry = cell->slot;
    --end;
    *entry = *end;
    (*entry)->slot = entry;
}

void AppendToList(BoardCell** list, BoardCell**& end, BoardCell* cell) {
    // Taking a move back restores pieces that were on the list before, so
    // there is always room; the guard keeps a misuse from writing past it.
    if (end - list >= kPieceListSize) return;
    *end = cell;
    cell->slot = end;
    ++end;
}

// The two colours differ only in these respects; the routines below are
// written once for both.
struct ColourRules {
    uint32_t opponent;       // bit of the pieces taken
    const int* manSteps;     // quiet man steps (two)
    const int* kingSlides;   // quiet king step order
    const int* manContinue;  // man continuation order
    bool (*crowning)(const BoardCell*);
};

const int kWhiteManSteps[2] = {StepUpLeft, StepUpRight};
const int kBlackManSteps[2] = {StepDownLeft, StepDownRight};

const ColourRules kWhiteRules = {CellBlack, kWhiteManSteps, kAllSteps, kAllSteps, IsWhiteCrowningCell};
const ColourRules kBlackRules = {CellWhite, kBlackManSteps, kBlackSteps, kBlackSteps, IsBlackCrowningCell};

void ManCapturePath(const ColourRules& r, BoardCell* cell, MoveRecord* path, int count,
                    int forbiddenStep);

void ManJump(const ColourRules& r, BoardCell* cell, MoveRecord* path, int count, int forbiddenStep,
             int step, bool* found) {
    if (step == forbiddenStep) return;
    BoardCell* over = cell + step;
    if (!(over->flags & r.opponent)) return;
    BoardCell* beyond = over + step;
    if (!IsEmpty(beyond)) return;
    if (!MayCapture(path, count, over)) return;
    *found = true;
    path->captured[count] = over;
    path->capturedFlags[count] = over->flags;
    ManCapturePath(r, beyond, path, count + 1, -step);
}

void ManCapturePath(const ColourRules& r, BoardCell* cell, MoveRecord* path, int count,
                    int forbiddenStep) {
    bool found = false;
    for (int i = 0; i < 4; ++i) ManJump(r, cell, path, count, forbiddenStep, r.manContinue[i], &found);
    if (!found) StoreCapture(path, count, cell, r.crowning(cell) ? 1 : 0);
}

void KingCapturePath(const ColourRules& r, BoardCell* cell, MoveRecord* path, int count, int step);

void KingJump(const ColourRules& r, BoardCell* cell, MoveRecord* path, int count, int newStep, int step,
              bool* found) {
    if (newStep == step || newStep == -step) return;
    BoardCell* c = cell + newStep;
    while (IsEmpty(c)) c += newStep;
    if (!(c->flags & r.opponent)) return;
    BoardCell* beyond = c + newStep;
    if (!IsEmpty(beyond)) return;
    if (!MayCapture(path, count, c)) return;
    *found = true;
    path->captured[count] = c;
    path->capturedFlags[count] = c->flags;
    KingCapturePath(r, beyond, path, count + 1, newStep);
}

void KingCapturePath(const ColourRules& r, BoardCell* cell, MoveRecord* path, int count, int step) {
    for (;;) {
        // One run: the empty cells from cell along step.
        BoardCell* runStart = cell;
        bool found = false;
        BoardCell* c = cell;
        while (IsEmpty(c)) {
            for (int i = 0; i < 4; ++i) KingJump(r, c, path, count, kAllSteps[i], step, &found);
            c += step;
        }
        // c is the first cell that is not empty: take it straight on when
        // possible, and the next run begins beyond it.
        if ((c->flags & r.opponent) && IsEmpty(c + step) && MayCapture(path, count, c)) {
            path->captured[count] = c;
            path->capturedFlags[count] = c->flags;
            ++count;
            cell = c + step;
            continue;
        }
        // The line ends. Only when no square of this run turns into a
        // further capture do its squares end moves.
        if (!found) {
            for (BoardCell* land = runStart; land != c; land += step) StoreCapture(path, count, land, 0);
        }
        return;
    }
}

void FirstKingJump(const ColourRules& r, BoardCell* king, int step) {
    BoardCell* c = king + step;
    while (IsEmpty(c)) c += step;
    if (!(c->flags & r.opponent)) return;
    BoardCell* beyond = c + step;
    if (!IsEmpty(beyond)) return;
    uint32_t kingFlags = king->flags;
    king->flags = CellEmpty;
    MoveRecord path;
    path.from = king;
    path.promotion = 0;
    path.captured[0] = c;
    path.capturedFlags[0] = c->flags;
    KingCapturePath(r, beyond, &path, 1, step);
    king->flags = kingFlags;
}

void FirstManJump(const ColourRules& r, BoardCell* man, int step) {
    BoardCell* over = man + step;
    if (!(over->flags & r.opponent)) return;
    BoardCell* beyond = over + step;
    if (!IsEmpty(beyond)) return;
    uint32_t manFlags = man->flags;
    man->flags = CellEmpty;
    MoveRecord path;
    path.from = man;
    path.promotion = 0;
    path.captured[0] = over;
    path.capturedFlags[0] = over->flags;
    ManCapturePath(r, beyond, &path, 1, -step);
    man->flags = manFlags;
}

void GenerateCaptures(const ColourRules& r, BoardCell** list, BoardCell** end) {
    // The captures never change the lists, so the walk is over a stable list.
    for (BoardCell** p = list; p != end; ++p) {
        BoardCell* cell = *p;
        if (cell->flags & CellKing) {
            for (int i = 0; i < 4; ++i) FirstKingJump(r, cell, kAllSteps[i]);
        } else {
            for (int i = 0; i < 4; ++i) FirstManJump(r, cell, kAllSteps[i]);
        }
    }
}

void ManStep(const ColourRules& r, BoardCell* cell, int step) {
    BoardCell* to = cell + step;
    if (IsEmpty(to)) AddQuietMove(cell, to, r.crowning(to) ? 1 : 0);
}

void GenerateQuietMoves(const ColourRules& r, BoardCell** list, BoardCell** end) {
    for (BoardCell** p = list; p != end; ++p) {
        BoardCell* cell = *p;
        if (cell->flags & CellKing) {
            for (int i = 0; i < 4; ++i) AddKingSlides(cell, r.kingSlides[i]);
        } else {
            for (int i = 0; i < 2; ++i) ManStep(r, cell, r.manSteps[i]);
        }
    }
}

}  // namespace

// ---- The move list ------------------------------------------------------------

void ResetMoveList() {
    HostMoveListEnd = HostMoveList;
    HostMoveListOverflow = false;
}

MoveRecord* AppendMoveRecord() {
    if (HostMoveListEnd == HostMoveList + kHostMoveListSize) {
        HostMoveListOverflow = true;
        return nullptr;
    }
    return HostMoveListEnd++;
}

// ---- Generators -----------------------------------------------------------------

void GenerateWhiteCaptures() { GenerateCaptures(kWhiteRules, WhitePieces, WhitePiecesEnd); }
void GenerateBlackCaptures() { GenerateCaptures(kBlackRules, BlackPieces, BlackPiecesEnd); }
void GenerateWhiteQuietMoves() { GenerateQuietMoves(kWhiteRules, WhitePieces, WhitePiecesEnd); }
void GenerateBlackQuietMoves() { GenerateQuietMoves(kBlackRules, BlackPieces, BlackPiecesEnd); }

int GenerateLegalMoves() {
    ResetMoveList();
    if (SideToMove == kWhiteToMove) {
        GenerateWhiteCaptures();
        if (HostMoveCount() == 0) GenerateWhiteQuietMoves();
    } else {
        GenerateBlackCaptures();
        if (HostMoveCount() == 0) GenerateBlackQuietMoves();
    }
    return HostMoveCount();
}

void AddWhiteManStep(BoardCell* cell, int step) { ManStep(kWhiteRules, cell, step); }
void AddBlackManStep(BoardCell* cell, int step) { ManStep(kBlackRules, cell, step); }

void AddKingSlides(BoardCell* cell, int step) {
    for (BoardCell* to = cell + step; IsEmpty(to); to += step) AddQuietMove(cell, to, 0);
}

void FirstKingJumpWhite(BoardCell* cell, int step) { FirstKingJump(kWhiteRules, cell, step); }
void FirstKingJumpBlack(BoardCell* cell, int step) { FirstKingJump(kBlackRules, cell, step); }

void WhiteKingCapturePath(BoardCell* cell, MoveRecord* path, int count, int step) {
    KingCapturePath(kWhiteRules, cell, path, count, step);
}
void BlackKingCapturePath(BoardCell* cell, MoveRecord* path, int count, int step) {
    KingCapturePath(kBlackRules, cell, path, count, step);
}
void WhiteKingJump(BoardCell* cell, MoveRecord* path, int count, int newStep, int step, bool* found) {
    KingJump(kWhiteRules, cell, path, count, newStep, step, found);
}
void BlackKingJump(BoardCell* cell, MoveRecord* path, int count, int newStep, int step, bool* found) {
    KingJump(kBlackRules, cell, path, count, newStep, step, found);
}
void WhiteManJump(BoardCell* cell, MoveRecord* path, int count, int forbiddenStep, int step, bool* found) {
    ManJump(kWhiteRules, cell, path, count, forbiddenStep, step, found);
}
void BlackManJump(BoardCell* cell, MoveRecord* path, int count, int forbiddenStep, int step, bool* found) {
    ManJump(kBlackRules, cell, path, count, forbiddenStep, step, found);
}
void WhiteManCapturePath(BoardCell* cell, MoveRecord* path, int count, int forbiddenStep) {
    ManCapturePath(kWhiteRules, cell, path, count, forbiddenStep);
}
void BlackManCapturePath(BoardCell* cell, MoveRecord* path, int count, int forbiddenStep) {
    ManCapturePath(kBlackRules, cell, path, count, forbiddenStep);
}

void CopyCapturePath(MoveRecord* record, const MoveRecord* path, int count) {
    record->from = path->from;
    record->promotion = path->promotion;
    for (int k = 0; k < count; ++k) {
        record->captured[k] = path->captured[k];
        record->capturedFlags[k] = path->capturedFlags[k];
    }
    if (count < kMaxCaptures) {
        record->captured[count] = nullptr;
        record->capturedFlags[count] = 0;
    }
    record->sortKey = 0;
}

// ---- Make and unmake ----------------------------------------------------------------

namespace {

void MakeMove(const MoveRecord* move, uint32_t king, BoardCell**& opponentEnd) {
    BoardCell* from = move->from;
    BoardCell* to = move->to;
    BoardCell** slot = from->slot;
    to->flags = from->flags;
    to->slot = slot;
    if (from != to) from->flags = CellEmpty;
    *slot = to;
    if (move->promotion) to->flags = king;
    int n = CapturedCount(move);
    for (int k = 0; k < n; ++k) {
        BoardCell* cell = move->captured[k];
        RemoveFromList(opponentEnd, cell);
        cell->flags = CellEmpty;
    }
}

void UnmakeMove(const MoveRecord* move, uint32_t man, BoardCell** opponentList, BoardCell**& opponentEnd) {
    BoardCell* from = move->from;
    BoardCell* to = move->to;
    BoardCell** slot = to->slot;
    from->flags = to->flags;
    from->slot = slot;
    if (from != to) to->flags = CellEmpty;
    *slot = from;
    if (move->promotion) from->flags = man;
    int n = CapturedCount(move);
    for (int k = 0; k < n; ++k) {
        BoardCell* cell = move->captured[k];
        AppendToList(opponentList, opponentEnd, cell);
        cell->flags = move->capturedFlags[k];
    }
}

}  // namespace

void MakeWhiteMove(const MoveRecord* move) { MakeMove(move, CellWhiteKing, BlackPiecesEnd); }
void MakeBlackMove(const MoveRecord* move) { MakeMove(move, CellBlackKing, WhitePiecesEnd); }
void UnmakeWhiteMove(const MoveRecord* move) { UnmakeMove(move, CellWhiteMan, BlackPieces, BlackPiecesEnd); }
void UnmakeBlackMove(const MoveRecord* move) { UnmakeMove(move, CellBlackMan, WhitePieces, WhitePiecesEnd); }

// ---- Engine moves --------------------------------------------------------------------

namespace {

// The cells a move captures, as a set of cell numbers.
uint64_t CapturedSet(const MoveRecord* move) {
    uint64_t set = 0;
    int n = CapturedCount(move);
    for (int k = 0; k < n; ++k) set |= uint64_t{1} << CellNumber(move->captured[k]);
    return set;
}

void MakeMoveForSide(const MoveRecord* move) {
    if (SideToMove == kWhiteToMove) {
        MakeWhiteMove(move);
    } else {
        MakeBlackMove(move);
    }
    SideToMove = SideToMove == kWhiteToMove ? kBlackToMove : kWhiteToMove;
}

}  // namespace

bool ApplyEngineMoveText(char* text) {
    if (GenerateLegalMoves() == 0) return false;

    // The text: origin in its first two characters, landing square in its
    // last two; for a capture, each captured square followed by ':'. Every
    // name must be a square name, and nothing is read past the terminator.
    size_t len = strlen(text);
    if (len < 4) return false;
    if (!IsSquareName(text) || !IsSquareName(text + len - 2)) return false;
    BoardCell* origin = SquareFromName(text);
    BoardCell* landing = SquareFromName(text + len - 2);
    uint64_t captured = 0;
    if (len > 5 && text[2] == ':' && text[5] == ':') {
        for (size_t pos = 5; pos < len && text[pos] == ':'; pos += 3) {
            if (!IsSquareName(text + pos - 2)) return false;
            captured |= uint64_t{1} << CellNumber(SquareFromName(text + pos - 2));
        }
    }

    const MoveRecord* move = nullptr;
    for (const MoveRecord* m = HostMoveList; m != HostMoveListEnd; ++m) {
        if (m->from == origin && m->to == landing && CapturedSet(m) == captured) {
            move = m;
            break;
        }
    }
    if (move == nullptr) return false;

    char canonical[kFullMoveTextSize];
    FullMoveTextOf(move, canonical);
    // A matching text names every captured square, so the canonical form is
    // never longer; the check keeps the buffer safe all the same.
    if (strlen(canonical) > len) return false;
    memcpy(text, canonical, strlen(canonical) + 1);

    SetHighlightSquares(CellNumber(move->from), CellNumber(move->to));
    if ((move->from->flags & CellKing) && move->captured[0] == nullptr) {
        ++KingMoveCount;
    } else {
        KingMoveCount = 0;
    }
    char shortText[kShortMoveTextSize];
    ShortMoveTextOf(move, shortText);
    RecordMove(move, shortText);
    MakeMoveForSide(move);
    return true;
}

// ---- Opening lines ---------------------------------------------------------------------

namespace {

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// c3d4: from square and to square.
bool IsSquaresToken(const char* t) {
    return strlen(t) == 4 && IsFile(t[0]) && IsRank(t[1]) && IsFile(t[2]) && IsRank(t[3]);
}
// cd4: from file and to square.
bool IsFileToken(const char* t) { return strlen(t) == 3 && IsFile(t[0]) && IsFile(t[1]) && IsRank(t[2]); }
// c:d4: a capture from a file to a square.
bool IsCaptureToken(const char* t) { return strlen(t) == 4 && IsFile(t[0]) && t[1] == ':' && IsFile(t[2]) && IsRank(t[3]); }

void RefuseToken(const char* token) { plat::MessageBox("No such move found", token, plat::MB_OK); }

// Plays the first capture of the side to move whose origin is on the
// token's file and whose landing square is the token's square.
bool ApplyOpeningCaptureToken(const char* token) {
    ResetMoveList();
    if (SideToMove == kWhiteToMove) {
        GenerateWhiteCaptures();
    } else {
        GenerateBlackCaptures();
    }
    BoardCell* landing = SquareFromName(token + 2);
    const MoveRecord* move = nullptr;
    for (const MoveRecord* m = HostMoveList; m != HostMoveListEnd; ++m) {
        char from[kSquareNameSize];
        SquareName(m->from, from);
        if (from[0] == token[0] && m->to == landing) {
            move = m;
            break;
        }
    }
    bool played = move != nullptr;
    if (played) MakeMoveForSide(move);
    ResetMoveList();
    return played;
}

}  // namespace

bool ApplyOpeningQuietToken(const char* token) {
    ResetMoveList();
    if (strcmp(token, ".") == 0) {
        SideToMove = SideToMove == kWhiteToMove ? kBlackToMove : kWhiteToMove;
        return true;
    }
    if (IsSquaresToken(token)) {
        // Played exactly as named, without a legality test, but only a piece
        // of the side to move onto an empty square; a man that lands on its
        // last rank is crowned, as every move that ends there is.
        MoveRecord move;
        ParseSimpleMove(token, &move);
        uint32_t own = SideToMove == kWhiteToMove ? CellWhite : CellBlack;
        if (!(move.from->flags & own) || !IsEmpty(move.to)) return false;
        if (!(move.from->flags & CellKing)) {
            bool last = SideToMove == kWhiteToMove ? IsWhiteCrowningCell(move.to) : IsBlackCrowningCell(move.to);
            move.promotion = last ? 1 : 0;
        }
        MakeMoveForSide(&move);
        return true;
    }
    if (IsFileToken(token)) {
        if (SideToMove == kWhiteToMove) {
            GenerateWhiteQuietMoves();
        } else {
            GenerateBlackQuietMoves();
        }
        const MoveRecord* found = nullptr;
        for (const MoveRecord* m = HostMoveList; m != HostMoveListEnd; ++m) {
            char text[kFullMoveTextSize];
            FullMoveTextOf(m, text);
            if (text[0] == token[0] && text[2] == token[1] && text[3] == token[2]) {
                found = m;
                break;
            }
        }
        bool played = found != nullptr;
        if (played) MakeMoveForSide(found);
        ResetMoveList();
        return played;
    }
    return false;
}

bool MovesTextToPositionString(const char* line, char* out, const char** refusal) {
    if (strchr(line, 'w') != nullptr || strchr(line, 'W') != nullptr) {
        // A position. Files written elsewhere may end their lines with
        // white space (a carriage return); the rest must be a sound
        // PositionString, copied as its 33 characters and a NUL.
        size_t len = strlen(line);
        while (len > 0 && isspace(static_cast<unsigned char>(line[len - 1]))) --len;
        char position[kPositionStringSize];
        const char* why = nullptr;
        if (len != kPositionStringSize - 1) {
            why = len < kPositionStringSize - 1
                      ? "The position is too short: it needs 32 squares and the side to move"
                      : "The position is too long: it has more than 32 squares and the side to move";
        } else {
            memcpy(position, line, len);
            position[len] = '\0';
            why = ValidatePositionString(position);
        }
        if (why != nullptr) {
            if (refusal != nullptr) *refusal = why;
            return false;
        }
        memcpy(out, position, kPositionStringSize);
        if (refusal != nullptr) *refusal = nullptr;
        return true;
    }

    SetInitialPosition();
    const char* p = line;
    while (*p != '\0') {
        const char* start = p;
        while (*p != '\0' && !isspace(static_cast<unsigned char>(*p))) ++p;
        size_t len = static_cast<size_t>(p - start);
        if (len == 0) break;
        std::string token(start, len);
        for (char& c : token) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));

        if (token == "." || IsSquaresToken(token.c_str())) {
            if (!ApplyOpeningQuietToken(token.c_str())) RefuseToken(token.c_str());
        } else if (IsFileToken(token.c_str())) {
            if (!ApplyOpeningQuietToken(token.c_str())) {
                // No quiet move: the same file and square as a capture (c:d4).
                std::string capture = {token[0], ':', token[1], token[2]};
                if (!ApplyOpeningCaptureToken(capture.c_str())) RefuseToken(capture.c_str());
            }
        } else if (IsCaptureToken(token.c_str())) {
            if (!ApplyOpeningCaptureToken(token.c_str())) RefuseToken(token.c_str());
        } else {
            // No known form (this covers every token longer than four
            // characters): refused like an unplayable capture.
            RefuseToken(token.c_str());
        }

        if (*p == '\0') break;
        ++p;  // exactly one white-space character
    }
    BoardToPositionString(out);
    if (refusal != nullptr) *refusal = nullptr;
    return true;
}

// ---- The end of a match game ------------------------------------------------------------

bool IsDrawByKingMoves() {
    if (KingMoveCount >= 30) return true;
    if (KingMoveCount < 8) return false;
    auto hasKing = [](BoardCell** list, BoardCell** end) {
        for (BoardCell** p = list; p != end; ++p) {
            if ((*p)->flags & CellKing) return true;
        }
        return false;
    };
    return WhitePieceCount() <= 2 && BlackPieceCount() <= 2 && hasKing(WhitePieces, WhitePiecesEnd) &&
           hasKing(BlackPieces, BlackPiecesEnd);
}

bool MatchGameOver() {
    if (IsDrawByKingMoves()) {
        SetGameResult("1/2-1/2");
        ++MatchScore.draws;
        return true;
    }
    if (GenerateLegalMoves() > 0) return false;
    bool whiteLost = SideToMove == kWhiteToMove;
    SetGameResult(whiteLost ? "0-1" : "1-0");
    // The first engine plays White unless the colours are swapped.
    bool firstEngineLost = whiteLost != coloursSwapped;
    if (firstEngineLost) {
        ++MatchScore.losses;
    } else {
        ++MatchScore.wins;
    }
    return true;
}
