// The play modes: a game between the user and an engine (with pondering),
// the single games of an engine match, the user's moves during analysis and
// the editing of a position in set-up mode; the two clocks and the steps
// that follow each move.
//
// Everything here runs on the window thread. The engines' moves arrive
// through the engine host's messages (engine_host.h); the window hands each
// engine move to HandleEngineMoveMessage. What the window itself provides
// comes through the small port below (the clock timer, the tick counter and
// the move sound) and through RequestRepaint (game_context.h); message boxes
// go through plat::MessageBox.
#pragma once

#include <stdint.h>

#include "board_model.h"
#include "message_queue.h"

struct EngineSlot;

// ---- Clocks ------------------------------------------------------------------------

// The remaining time of each side in milliseconds; may be negative for the
// user. No side ever loses on time.
extern int32_t WhiteClock;
extern int32_t BlackClock;
// The tick count at which the side to move began to think.
extern uint32_t MoveStartTick;
// The clock of the side to move runs: from the start of a game or of a
// match game until a game against the user ends ("You have won!!!", "You
// have lost") or a game or match stands still on a refused or null engine
// move. Stopped, both clocks keep the values they had at that moment until
// the next command starts something new.
extern bool ClockRunning;

// The base time of a game in milliseconds (the "Base time" setting in
// minutes times 60,000, held within 32 bits).
int32_t BaseTimeMs();

// A clock text "m:ss" of milliseconds, the seconds rounded to the nearest
// (65,400 gives 1:05, 297,600 gives 4:58); "-:--" for a negative value. out
// holds kClockTextSize bytes.
enum { kClockTextSize = 16 };
void FormatClock(int32_t ms, char* out);

// What the clock display shows. In analysis a single text (the time since
// the analysis step began) stands at the clock position (600, 300);
// otherwise White's clock stands at (600, 330) and Black's at (600, 300),
// exchanged when the board is shown flipped. In a game against the user or
// in a match, while ClockRunning is set, the time since MoveStartTick is
// taken off the clock of the side to move.
struct ClockTexts {
    bool analysis;
    char analysisText[kClockTextSize];
    char whiteText[kClockTextSize];
    char blackText[kClockTextSize];
};

// Computes the clock texts (into out when given) and returns the delay in
// milliseconds after which the display of the running clock changes next,
// with which the window re-arms its clock timer. Called on every timer tick
// and on painting; the window draws the texts.
int DrawClocks(ClockTexts* out);

// ---- The port the window implements ---------------------------------------------

struct PlayPort {
    // (Re-)arms the clock timer (timer 1) to fire once after delayMs; the
    // window then calls DrawClocks and arms it again with its result.
    void (*setClockTimer)(int delayMs);
    // The millisecond tick counter (plat::GetTickCount unless replaced).
    uint32_t (*tickCount)();
    // Plays a wave file without waiting (plat::PlaySoundAsync unless
    // replaced); a missing file or no sound device means silence.
    void (*playSound)(const char* file);
};

// Installs the port; a null member keeps the default (no timer,
// plat::GetTickCount, plat::PlaySoundAsync). A null port restores all
// defaults.
void SetPlayPort(const PlayPort* port);
// The tick counter of the port, for the commands that set MoveStartTick.
uint32_t PlayTickCount();
// Arms the clock timer through the port.
void SetClockTimer(int delayMs);

// The sound file of the engines' moves, in the working folder.
inline constexpr const char* kMoveSoundFile = "move.wav";

// ---- Game against the user ---------------------------------------------------------

// True when the user plays White in the current game against an engine.
extern bool HumanPlaysWhite;

// A new game against the engine in the given plug-in file (in the engines
// folder). In SetupMode the game goes on from the board as it stands,
// otherwise from the initial position. An engine that cannot be loaded:
// "Engine can't be loaded" (caption "ERROR") and no mode is set. The engine
// ponders on the user's turn only when the user has a move.
void StartGameVsEngine(const char* engineFile, bool humanPlaysWhite);

// The user dropped a picked piece: CellTable coordinates (row 0 = rank 8,
// column 0 = file a), the board's flipping undone by the window. Plays the
// first listed legal move with that origin and landing square, or repaints
// (the piece returns) when there is none. A move that leaves the engine
// without a move ends the game ("You have won!!!"): the engine's ponder
// search of this turn, when one runs, is stopped and waited for, so no
// search runs once the game is over.
void HumanMove(int fromColumn, int fromRow, int toColumn, int toRow);

// An engine's move arrived in a game against the user / in a match. The text
// is rewritten in place in canonical form when it is legal. An illegal text
// is shown in a box with caption "Invalid move from white" or "Invalid move
// from black", and the game stands still: nobody is asked to move, the
// user cannot pick up a piece and no clock runs (the engine's clock is
// charged with the time it thought, without the increment, and not below
// 0) until a command starts something new.
void OnEngineMoveVsHuman(char* text);
void OnEngineMoveInMatch(char* text);

// What the window does with an engine's move message (WM_USER+1), as taken
// by GetEngineMessage together with the slot that sent it: in a match
// OnEngineMoveInMatch, else in a game against the user OnEngineMoveVsHuman,
// else nothing; then a repaint is requested. A move from an engine that is
// not the one to move is dropped. A null text from the engine to move is not
// handed on and causes no repaint, and the game stands still as after an
// illegal text, without a box. True when a move was handed on.
bool HandleEngineMoveMessage(HostMessage* message, EngineSlot* from);

// Lists the legal moves of the side to move; with none, stops the clocks
// and shows "You have lost" (caption "Game over", warning icon). The list
// stays filled: it is what the user may play. Returns the number of moves.
int CheckHumanCanMove();

// The cell whose piece the user may pick up at these coordinates, or null:
// in set-up mode any piece, otherwise only a piece with a legal move in the
// host's move list (empty while an engine searches).
BoardCell* PieceAtCell(int column, int row);

// A drag in set-up mode. A from-row of 9 is the palette row and the
// from-column names the item: 2 white man, 3 black man, 4 white king,
// 5 black king. At most 12 pieces of a colour can be placed from the palette
// ("You can't add more white checkers" / "... black checkers", caption
// "Error"). A drag from the board moves the piece; onto a light square it
// deletes it.
enum { kSetupPaletteRow = 9 };
void SetupDrop(int fromColumn, int fromRow, int toColumn, int toRow);

// ---- Match games -------------------------------------------------------------------

// Starts the next game of the match (the first opening, in index order, with
// a game left: first engine White, then swapped), or ends the match by
// unloading the engines when none is left.
void StartNextMatchGame();

// ---- State for tests ---------------------------------------------------------------

// True when a ponder search of the engine was started for the user's
// current turn (the user's move then goes to EI_PonderHit).
bool PonderStartedForThisTurn();
