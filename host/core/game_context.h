// What the game file records about a game besides its moves (who plays each
// colour and, in an engine match, which game of the match it is) and the
// repaint request after a position is restored, read through small seams:
// the engine slots, the match state and the window are filled in by other
// modules of the host, and tests put in their own.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>

struct GameFileContext {
    bool matchMode = false;      // an engine match is running
    int32_t currentOpening = 0;  // the match's current opening, from 0
    bool coloursSwapped = false;  // the second engine plays White
    // The display names of the engines in the White and Black slots; none
    // when that slot holds no engine (the user plays that colour).
    std::optional<std::string> whiteName;
    std::optional<std::string> blackName;
};

// The context of the game now being played.
GameFileContext CurrentGameFileContext();

typedef GameFileContext (*GameFileContextSource)();
// Replaces where the context comes from; null restores the host's own.
void SetGameFileContextSource(GameFileContextSource source);

// The date written into the game file: today's date in Coordinated Universal
// Time unless a test has fixed it.
struct PdnDate {
    int year;
    int month;
    int day;
};
PdnDate CurrentPdnDate();
typedef PdnDate (*PdnDateSource)();
// Replaces where the date comes from; null restores the system date.
void SetPdnDateSource(PdnDateSource source);

// Asks the window to repaint the board; nothing happens until the window has
// installed its handler.
void RequestRepaint();
void SetRepaintHandler(void (*handler)());
// Asks the window to paint itself whole at once (board, names, clocks), as
// before a message box opens over it: the box then stands over the position
// it speaks of. Without its own handler it is RequestRepaint.
void RepaintNow();
void SetRepaintNowHandler(void (*handler)());
