// The play modes and the clocks.
#include "play.h"

#include <stdio.h>
#include <string.h>

#include "board.h"
#include "engine_host.h"
#include "game_context.h"
#include "game_record.h"
#include "highlight.h"
#include "match_state.h"
#include "platform.h"
#include "play_flags.h"
#include "rules.h"
#include "settings.h"

int32_t WhiteClock = 0;
int32_t BlackClock = 0;
uint32_t MoveStartTick = 0;
bool ClockRunning = false;
bool HumanPlaysWhite = true;

namespace {

// ---- The port ------------------------------------------------------------------------

void NoClockTimer(int) {}
uint32_t SystemTickCount() { return plat::GetTickCount(); }
void SystemPlaySound(const char* file) { plat::PlaySoundAsync(file); }

PlayPort port = {NoClockTimer, SystemTickCount, SystemPlaySound};

// ---- Turn state ------------------------------------------------------------------------

// A ponder search of the engine was started for the user's current turn.
bool ponderStarted = false;

// ---- Clock arithmetic -------------------------------------------------------------------

// Clock values are kept within 32 bits: sums that would leave them stop at
// the limits instead of wrapping.
int32_t ClampClock(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Milliseconds since MoveStartTick (the tick counter wraps; the difference
// is taken in 32 bits).
int32_t ElapsedSinceMoveStart(uint32_t now) { return static_cast<int32_t>(now - MoveStartTick); }

// The clock after a move: the increment added, the time taken subtracted.
int32_t ClockAfterMove(int32_t clock, int32_t elapsed) {
    return ClampClock(static_cast<int64_t>(clock) + IncrementMs - elapsed);
}

// The timer delay while a clock runs: (c mod 1000), plus 1000 when that is
// below 500 (mod truncated towards zero, so always above 0).
int RunningClockDelay(int32_t clock) {
    int delay = clock % 1000;
    if (delay < 500) delay += 1000;
    return delay;
}

// The timer delay at the start of a game: 1000 - (c mod 1000), plus 1000
// when that is below 500.
int StartClockDelay(int32_t clock) {
    int delay = 1000 - clock % 1000;
    if (delay < 500) delay += 1000;
    return delay;
}

int32_t& ClockOf(uint8_t side) { return side == kWhiteToMove ? WhiteClock : BlackClock; }

EngineSlot* SlotOf(uint8_t side) { return side == kWhiteToMove ? WhiteSlot : BlackSlot; }

uint8_t Opponent(uint8_t side) { return side == kWhiteToMove ? kBlackToMove : kWhiteToMove; }

// ---- Board helpers ----------------------------------------------------------------------

// The board cell at CellTable coordinates, or null for a light square or
// coordinates off the board.
BoardCell* CellAtCoordinates(int column, int row) {
    if (column < 0 || column > 7 || row < 0 || row > 7) return nullptr;
    int cell = CellTable[column + row * 8];
    return cell == 0 ? nullptr : CellAt(cell);
}

void MakeMoveForSideToMove(const MoveRecord* move) {
    if (SideToMove == kWhiteToMove) {
        MakeWhiteMove(move);
    } else {
        MakeBlackMove(move);
    }
    SideToMove = Opponent(SideToMove);
}

void ShowInvalidEngineMove(const char* text, uint8_t mover) {
    plat::MessageBox(text, mover == kWhiteToMove ? "Invalid move from white" : "Invalid move from black",
                     plat::MB_OK);
}

// A game or a match game stands still: the mover's worker has ended and
// nobody is asked to move, so no clock runs. The engine's clock is charged
// with the time it thought, as after a move but without the increment, and
// not below 0 (an engine's clock never stays below 0 after its turn); both
// clocks then show what they showed when its answer came, and stay so.
void StandStill(uint8_t mover, uint32_t now) {
    int32_t& moverClock = ClockOf(mover);
    moverClock = ClampClock(static_cast<int64_t>(moverClock) - ElapsedSinceMoveStart(now));
    if (moverClock < 0) moverClock = 0;
    MoveStartTick = now;
    ClockRunning = false;
}

// An engine's move that matches no legal move. The move list then holds the
// engine side's moves; it is emptied, so the user cannot pick up a piece
// either, and the game stands still until a command starts something new.
void StandStillAfterInvalidMove(const char* text, uint8_t mover, uint32_t now) {
    ResetMoveList();
    StandStill(mover, now);
    ShowInvalidEngineMove(text, mover);
}

}  // namespace

// ---- Port ---------------------------------------------------------------------------------

void SetPlayPort(const PlayPort* newPort) {
    port = PlayPort{NoClockTimer, SystemTickCount, SystemPlaySound};
    if (!newPort) return;
    if (newPort->setClockTimer) port.setClockTimer = newPort->setClockTimer;
    if (newPort->tickCount) port.tickCount = newPort->tickCount;
    if (newPort->playSound) port.playSound = newPort->playSound;
}

uint32_t PlayTickCount() { return port.tickCount(); }

void SetClockTimer(int delayMs) { port.setClockTimer(delayMs); }

bool PonderStartedForThisTurn() { return ponderStarted; }

// ---- Clocks --------------------------------------------------------------------------------

int32_t BaseTimeMs() { return ClampClock(static_cast<int64_t>(BaseTimeMinutes) * 60000); }

void FormatClock(int32_t ms, char* out) {
    if (ms < 0) {
        snprintf(out, kClockTextSize, "-:--");
        return;
    }
    int32_t seconds = ms / 1000;
    if (ms % 1000 >= 500) ++seconds;
    snprintf(out, kClockTextSize, "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

int DrawClocks(ClockTexts* out) {
    int32_t elapsed = ElapsedSinceMoveStart(PlayTickCount());
    ClockTexts texts = {};
    int delay;
    if (AnalysisMode.load()) {
        texts.analysis = true;
        FormatClock(elapsed, texts.analysisText);
        delay = 1000 - elapsed % 1000;
        if (delay < 500) delay += 1000;
    } else {
        int32_t white = WhiteClock;
        int32_t black = BlackClock;
        if (ClockRunning && (VsEngineMode.load() || MatchMode.load())) {
            int32_t& running = SideToMove == kWhiteToMove ? white : black;
            running = ClampClock(static_cast<int64_t>(running) - elapsed);
        }
        FormatClock(white, texts.whiteText);
        FormatClock(black, texts.blackText);
        delay = RunningClockDelay(SideToMove == kWhiteToMove ? white : black);
    }
    if (out) *out = texts;
    return delay;
}

// ---- Game against the user -------------------------------------------------------------------

// The end of a game against the user. Both clocks stop at their values at
// the final move. The window is painted whole first, so the box stands over
// the final position (the last move made, the names, the clocks) rather than
// over the one before the move.
static void ShowGameOver(const char* text) {
    ClockRunning = false;
    RepaintNow();
    plat::MessageBox(text, "Game over", plat::MB_OK | plat::MB_ICONWARNING);
}

// The engine's side has no legal move left.
static void ShowUserHasWon() { ShowGameOver("You have won!!!"); }

void StartGameVsEngine(const char* engineFile, bool humanPlaysWhite) {
    ClearHighlightSquares();
    char position[kPositionStringSize];
    bool fromBoard = SetupMode;
    if (fromBoard) {
        BoardToPositionString(position);
    } else {
        SetInitialPosition();
    }
    ResetMoveList();
    ponderStarted = false;
    WhiteClock = BaseTimeMs();
    BlackClock = BaseTimeMs();

    EngineSlot* engine = LoadEngineOrRefuse(engineFile, kEngineCantBeLoaded);
    if (!engine) return;
    HumanPlaysWhite = humanPlaysWhite;
    if (humanPlaysWhite) {
        BlackSlot = engine;
    } else {
        WhiteSlot = engine;
    }

    if (fromBoard) {
        engine->EI_SetupBoard(position);
    } else {
        engine->EI_NewGame();
    }
    engine->EI_SetTimeControl(BaseTimeMinutes, IncrementMs);
    uint8_t engineSide = humanPlaysWhite ? kBlackToMove : kWhiteToMove;
    engine->EI_SetTime(ClockOf(engineSide), ClockOf(Opponent(engineSide)));

    VsEngineMode.store(true);
    MoveStartTick = PlayTickCount();
    ClockRunning = true;
    if (SideToMove == engineSide) {
        // From a set-up position the engine's side may have no move at all:
        // the game is over as after the user's last move, and the engine is
        // not asked to move.
        const int engineMoves = GenerateLegalMoves();
        ResetMoveList();
        if (engineMoves == 0)
            ShowUserHasWon();
        else
            StartThink(engine);
    } else {
        // The engine ponders only when the user has a move to answer.
        if (CheckHumanCanMove() > 0 && PonderingOn) ponderStarted = StartPonder(engine);
    }
    SetClockTimer(StartClockDelay(ClockOf(SideToMove)));
}

int CheckHumanCanMove() {
    int count = GenerateLegalMoves();
    if (count == 0) ShowGameOver("You have lost");
    return count;
}

BoardCell* PieceAtCell(int column, int row) {
    BoardCell* cell = CellAtCoordinates(column, row);
    if (!cell) return nullptr;
    if (SetupMode) return (cell->flags & (CellWhite | CellBlack)) ? cell : nullptr;
    for (const MoveRecord* m = HostMoveList; m != HostMoveListEnd; ++m) {
        if (m->from == cell) return cell;
    }
    return nullptr;
}

void HumanMove(int fromColumn, int fromRow, int toColumn, int toRow) {
    uint32_t now = PlayTickCount();
    int32_t elapsed = ElapsedSinceMoveStart(now);

    // The move list holds the user's moves only on the user's turn of a game
    // or an analysis; in any other state nothing is played.
    BoardCell* from = CellAtCoordinates(fromColumn, fromRow);
    BoardCell* to = CellAtCoordinates(toColumn, toRow);
    const MoveRecord* found = nullptr;
    if (from && to && (VsEngineMode.load() || AnalysisMode.load())) {
        for (const MoveRecord* m = HostMoveList; m != HostMoveListEnd; ++m) {
            if (m->from == from && m->to == to) {
                found = m;
                break;
            }
        }
    }
    if (!found) {
        RequestRepaint();  // the piece goes back where it was
        return;
    }
    MoveRecord move = *found;

    SetHighlightSquares(CellNumber(move.from), CellNumber(move.to));
    int32_t& moverClock = ClockOf(SideToMove);
    moverClock = ClockAfterMove(moverClock, elapsed);
    char shortText[kShortMoveTextSize];
    char fullText[kFullMoveTextSize];
    ShortMoveTextOf(&move, shortText);
    FullMoveTextOf(&move, fullText);
    RecordMove(&move, shortText);
    MakeMoveForSideToMove(&move);
    RequestRepaint();
    ResetMoveList();
    MoveStartTick = now;

    if (AnalysisMode.load()) {
        EngineSlot* engine = WhiteSlot;
        if (engine) {
            StopEngineThink(engine);
            engine->EI_MakeMove(fullText);
            StartAnalyse(engine);
        }
        CheckHumanCanMove();
        SetClockTimer(1000);
        return;
    }

    // The engine's turn.
    EngineSlot* engine = SlotOf(SideToMove);
    int engineMoves = GenerateLegalMoves();
    ResetMoveList();
    if (engineMoves == 0) {
        // The game is over: the search the engine began on the user's time
        // has nothing left to wait for. It is stopped and waited for (EI_Stop
        // again every 100 ms, so an engine that clears its stop flag late
        // still ends), so no search runs once the box shows.
        if (ponderStarted && engine) StopEnginePonder(engine);
        ponderStarted = false;
        ShowUserHasWon();
        return;
    }
    if (!engine) return;
    int32_t engineClock = ClockOf(SideToMove);
    engine->EI_SetTime(engineClock, ClockOf(Opponent(SideToMove)));
    if (ponderStarted) {
        // The engine searches this position already: the move goes to
        // EI_PonderHit, which ends that search. (Without a ponder search
        // started for this turn the move goes to EI_MakeMove and EI_Think,
        // whatever the option says now.)
        ponderStarted = false;
        StartPonderHit(engine, fullText);
    } else {
        engine->EI_MakeMove(fullText);
        StartThink(engine);
    }
    SetClockTimer(RunningClockDelay(engineClock));
}

void OnEngineMoveVsHuman(char* text) {
    if (MoveSoundOn) port.playSound(kMoveSoundFile);
    uint32_t now = PlayTickCount();
    int32_t elapsed = ElapsedSinceMoveStart(now);
    uint8_t mover = SideToMove;
    if (!ApplyEngineMoveText(text)) {
        StandStillAfterInvalidMove(text, mover, now);
        return;
    }
    MoveStartTick = now;
    int32_t& engineClock = ClockOf(mover);
    engineClock = ClockAfterMove(engineClock, elapsed);
    if (WhiteClock < 0) WhiteClock = 0;
    if (BlackClock < 0) BlackClock = 0;

    // The engine ponders only when the user has a move to answer; with none
    // the game is over ("You have lost") and no search is started.
    EngineSlot* engine = SlotOf(mover);
    ponderStarted = CheckHumanCanMove() > 0 && PonderingOn && engine && StartPonder(engine);
    SetClockTimer(RunningClockDelay(ClockOf(SideToMove)));
}

// ---- Match games -----------------------------------------------------------------------------

void StartNextMatchGame() {
    ClearHighlightSquares();
    EngineSlot* first = MatchFirstEngine();
    EngineSlot* second = MatchSecondEngine();
    int32_t next = -1;
    bool swapped = false;
    if (MatchMode.load() && first && second) {
        for (int32_t i = 0; i < OpeningTable.count && next < 0; ++i) {
            if (!OpeningTable.playedFirstWhite[i]) {
                next = i;
            } else if (!OpeningTable.playedSecondWhite[i]) {
                next = i;
                swapped = true;
            }
        }
    }
    if (next < 0) {
        // No game left: the match ends; the board and the score stay.
        UnloadEngines();
        return;
    }
    coloursSwapped = swapped;
    WhiteSlot = swapped ? second : first;
    BlackSlot = swapped ? first : second;
    MatchState.currentOpening = next;

    const char* position = OpeningTable.position[next];
    PositionStringToBoard(position);
    ResetMoveList();
    WhiteSlot->EI_SetupBoard(position);
    BlackSlot->EI_SetupBoard(position);
    NewGameRecord(position);

    WhiteClock = BaseTimeMs();
    BlackClock = BaseTimeMs();
    WhiteSlot->EI_SetTimeControl(BaseTimeMinutes, IncrementMs);
    BlackSlot->EI_SetTimeControl(BaseTimeMinutes, IncrementMs);

    EngineSlot* toMove = SlotOf(SideToMove);
    toMove->EI_SetTime(ClockOf(SideToMove), ClockOf(Opponent(SideToMove)));
    StartThink(toMove);
    MoveStartTick = PlayTickCount();
    ClockRunning = true;
    SetClockTimer(StartClockDelay(ClockOf(SideToMove)));
}

void OnEngineMoveInMatch(char* text) {
    uint32_t now = PlayTickCount();
    int32_t elapsed = ElapsedSinceMoveStart(now);
    uint8_t mover = SideToMove;
    if (!ApplyEngineMoveText(text)) {
        StandStillAfterInvalidMove(text, mover, now);
        return;
    }
    if (MatchGameOver()) {
        SaveGameToPdn();
        int32_t opening = MatchState.currentOpening;
        if (opening >= 0 && opening < OpeningTable.count) {
            if (coloursSwapped) {
                OpeningTable.playedSecondWhite[opening] = 1;
            } else {
                OpeningTable.playedFirstWhite[opening] = 1;
            }
        }
        StartNextMatchGame();
        return;
    }
    // MatchGameOver has listed the next side's moves; nobody picks from them.
    ResetMoveList();
    int32_t& moverClock = ClockOf(mover);
    moverClock = ClockAfterMove(moverClock, elapsed);
    if (moverClock < 0) moverClock = 0;

    EngineSlot* next = SlotOf(SideToMove);
    if (!next) return;
    next->EI_MakeMove(text);
    next->EI_SetTime(ClockOf(SideToMove), moverClock);
    StartThink(next);
    MoveStartTick = now;
}

bool HandleEngineMoveMessage(HostMessage* message, EngineSlot* from) {
    if (message->message != WM_ENGINE_MOVE) return false;
    // Only the engine whose side is to move has been asked for a move.
    bool expected = from != nullptr && from == SlotOf(SideToMove);
    if (!message->hasText) {
        // No move: the game or the match stands still, with no box and no
        // repaint (the clock timer shows the stopped clocks).
        if (expected && ClockRunning && (MatchMode.load() || VsEngineMode.load()))
            StandStill(SideToMove, PlayTickCount());
        return false;
    }
    bool handed = false;
    if (MatchMode.load()) {
        if (expected) {
            OnEngineMoveInMatch(message->text);
            handed = true;
        }
    } else if (VsEngineMode.load()) {
        if (expected) {
            OnEngineMoveVsHuman(message->text);
            handed = true;
        }
    }
    RequestRepaint();
    return handed;
}

// ---- Set-up ------------------------------------------------------------------------------------

void SetupDrop(int fromColumn, int fromRow, int toColumn, int toRow) {
    if (toColumn < 0 || toColumn > 7 || toRow < 0 || toRow > 7) return;
    BoardCell* target = CellAtCoordinates(toColumn, toRow);

    if (fromRow == kSetupPaletteRow) {
        int item = fromColumn;
        if (item < 2 || item > 5) return;
        if (!target) return;  // a light square
        bool white = item == 2 || item == 4;
        if (white && WhitePieceCount() >= 12) {
            plat::MessageBox("You can't add more white checkers", "Error", plat::MB_OK | plat::MB_ICONERROR);
            return;
        }
        if (!white && BlackPieceCount() >= 12) {
            plat::MessageBox("You can't add more black checkers", "Error", plat::MB_OK | plat::MB_ICONERROR);
            return;
        }
        RemovePiece(target);
        int cell = CellNumber(target);
        if (white) {
            PlaceWhiteMan(cell);
        } else {
            PlaceBlackMan(cell);
        }
        if (item >= 4) target->flags |= CellKing;
        return;
    }

    BoardCell* origin = CellAtCoordinates(fromColumn, fromRow);
    if (!origin || !(origin->flags & (CellWhite | CellBlack))) return;
    if (origin == target) return;
    if (!target) {
        RemovePiece(origin);  // dropped on a light square: deleted
        return;
    }
    RemovePiece(target);
    // The piece moves with its flags and its list entry.
    target->flags = origin->flags;
    target->slot = origin->slot;
    *target->slot = target;
    origin->flags = CellEmpty;
}
