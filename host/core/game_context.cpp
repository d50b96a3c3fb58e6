/*
 * Supplies the game file's context, its date and repaint requests through replaceable function
 * pointers. Each getter calls the installed source when one is set and otherwise falls back to the
 * host's own values: the match state, the engine slots and the platform's UTC date. Repaint
 * requests do nothing until a handler is installed, and RepaintNow falls back to RequestRepaint.
 */
#include "game_context.h"

#include "engine_host.h"
#include "match_state.h"
#include "platform.h"
#include "play_flags.h"

namespace {

// The host's own context: the match's play-mode flag and game, and the
// display names of the engines in the White and Black slots (none where the
// user plays).
GameFileContext HostGameFileContext() {
    GameFileContext context;
    context.matchMode = MatchMode.load();
    context.currentOpening = MatchState.currentOpening;
    context.coloursSwapped = coloursSwapped;
    // A null slot leaves the name unset, and GamePdnText then writes "Human" for that colour.
    if (WhiteSlot) context.whiteName = std::string(WhiteSlot->name);
    if (BlackSlot) context.blackName = std::string(BlackSlot->name);
    return context;
}

PdnDate SystemPdnDate() {
    plat::CalendarDate today = plat::UtcDate();
    return PdnDate{today.year, today.month, today.day};
}

// Null means the host's own source is used, so the setters restore it by storing null.
GameFileContextSource contextSource = nullptr;
PdnDateSource dateSource = nullptr;
void (*repaintHandler)() = nullptr;
void (*repaintNowHandler)() = nullptr;

}  // namespace

GameFileContext CurrentGameFileContext() {
    return contextSource ? contextSource() : HostGameFileContext();
}

void SetGameFileContextSource(GameFileContextSource source) { contextSource = source; }

PdnDate CurrentPdnDate() { return dateSource ? dateSource() : SystemPdnDate(); }

void SetPdnDateSource(PdnDateSource source) { dateSource = source; }

void RequestRepaint() {
    if (repaintHandler) repaintHandler();
}

void SetRepaintHandler(void (*handler)()) { repaintHandler = handler; }

void RepaintNow() {
    if (repaintNowHandler)
        repaintNowHandler();
    else
        RequestRepaint();
}

void SetRepaintNowHandler(void (*handler)()) { repaintNowHandler = handler; }
