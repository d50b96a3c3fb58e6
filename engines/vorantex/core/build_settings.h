// The engine is built three times from one source: English checkers, Russian
// give-away and English give-away. VORANTEX_BUILD (1, 2 or 3) selects the
// build at compile time; everything that differs between the builds is a
// constant here.
#pragma once

#ifndef VORANTEX_BUILD
#error "VORANTEX_BUILD must be 1 (English checkers), 2 (Russian give-away) or 3 (English give-away)"
#endif

namespace vorantex {

enum class BuildKind { Checkers = 1, RussianLosers = 2, CheckersLosers = 3 };

inline constexpr BuildKind kBuild = static_cast<BuildKind>(VORANTEX_BUILD);
static_assert(VORANTEX_BUILD >= 1 && VORANTEX_BUILD <= 3, "unknown VORANTEX_BUILD");

struct BuildSettings {
    const char* engineName;    // EI_GetName
    const char* ruleSet;       // the rule set asked of the endgame database
    const char* bookFile;      // opening book, Windows-style relative path
    const char* learningFile;  // learning file, Windows-style relative path
    int manValue;              // material of a man
    int kingValue;             // material of a king (a promotion adds the difference)
    bool russianRules;         // Russian move rules instead of English ones
    bool giveaway;             // a side wins when it cannot move
    int depthStep;             // step of the root's depth index
    int timeDivisor;           // time budget b = (t - 1000) / timeDivisor
};

inline constexpr BuildSettings kCheckersSettings = {
    "Vorantex Checkers 1.13",     "checkers", "..\\Engines\\Vorantex Checkers.bk",
    "..\\Engines\\Vorantex.lht", 100,        130,
    false,                        false,      2,
    25,
};

inline constexpr BuildSettings kRussianLosersSettings = {
    "Vorantex Losers 1.46",             "russianlosers", "..\\Engines\\Vorantex Losers.bk",
    "..\\Engines\\Vorantex Losers.lht", 100,             300,
    true,                               true,            1,
    10,
};

// The English give-away build keeps its own learning file, named after its
// book: learned scores are only valid under the rules they were found with.
inline constexpr BuildSettings kCheckersLosersSettings = {
    "Vorantex Checkers Losers 1.13",
    "checkerslosers",
    "..\\Engines\\Vorantex Checkers Losers.bk",
    "..\\Engines\\Vorantex Checkers Losers.lht",
    100,
    130,
    false,
    true,
    1,
    25,
};

inline constexpr const BuildSettings& kSettings =
    kBuild == BuildKind::Checkers        ? kCheckersSettings
    : kBuild == BuildKind::RussianLosers ? kRussianLosersSettings
                                         : kCheckersLosersSettings;

inline constexpr int kManValue = kSettings.manValue;
inline constexpr int kKingValue = kSettings.kingValue;
inline constexpr int kPromotionGain = kKingValue - kManValue;

}  // namespace vorantex
