#include "game_context.h"

#include "match_state.h"
#include "platform.h"

namespace {

// The host's own context. The engine slots and the match's play-mode flag
// and opening number join here as those modules land; until then every game
// is played by the user on both sides outside a match.
GameFileContext HostGameFileContext() {
    GameFileContext context;
    context.coloursSwapped = coloursSwapped;
    return context;
}

PdnDate SystemPdnDate() {
    plat::CalendarDate today = plat::UtcDate();
    return PdnDate{today.year, today.month, today.day};
}

GameFileContextSource contextSource = nullptr;
PdnDateSource dateSource = nullptr;
void (*repaintHandler)() = nullptr;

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
