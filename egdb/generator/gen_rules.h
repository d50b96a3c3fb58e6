// The rule set of this build of the generator, chosen at compile time by one
// of the definitions EGDB_POOL, EGDB_RUSSIAN_GIVEAWAY, EGDB_CHECKERS,
// EGDB_CHECKERS_GIVEAWAY, EGDB_BRAZIL or EGDB_RUSSIAN_LEGACY. Everything the
// builds do differently is read from here.
#pragma once

#include "gen_moves.h"

// Selects the generator family. Russian and Majority differ from Pool only in their captures, so
// they share the pool moves and un-moves, while Checkers has its own generators for all four.
enum class CaptureRules { Pool, Russian, Majority, Checkers };

#if defined(EGDB_POOL)
inline constexpr const char* kRuleWords = "pool draughts";
inline constexpr const char* kTableExtension = "ped";
// When true, a side with no move scores a win rather than a loss in ResolvePosition, and
// VerifyPosition expects a win for such a position.
inline constexpr bool kGiveAway = false;
inline constexpr CaptureRules kCaptureRules = CaptureRules::Pool;
inline constexpr bool kProductWordLine = true;
#elif defined(EGDB_RUSSIAN_GIVEAWAY)
inline constexpr const char* kRuleWords = "draughts";
inline constexpr const char* kTableExtension = "led";
inline constexpr bool kGiveAway = true;
inline constexpr CaptureRules kCaptureRules = CaptureRules::Russian;
inline constexpr bool kProductWordLine = true;
#elif defined(EGDB_CHECKERS)
inline constexpr const char* kRuleWords = "checkers";
inline constexpr const char* kTableExtension = "ced";
inline constexpr bool kGiveAway = false;
inline constexpr CaptureRules kCaptureRules = CaptureRules::Checkers;
inline constexpr bool kProductWordLine = true;
#elif defined(EGDB_CHECKERS_GIVEAWAY)
inline constexpr const char* kRuleWords = "checkers";
inline constexpr const char* kTableExtension = "lced";
// Checkers give-away and checkers share every generator and kRuleWords; the two builds differ only
// in the extension and kGiveAway.
inline constexpr bool kGiveAway = true;
inline constexpr CaptureRules kCaptureRules = CaptureRules::Checkers;
inline constexpr bool kProductWordLine = true;
#elif defined(EGDB_BRAZIL)
inline constexpr const char* kRuleWords = "brazil draughts";
inline constexpr const char* kTableExtension = "bed";
inline constexpr bool kGiveAway = false;
inline constexpr CaptureRules kCaptureRules = CaptureRules::Majority;
inline constexpr bool kProductWordLine = true;
#elif defined(EGDB_RUSSIAN_LEGACY)
inline constexpr const char* kRuleWords = "draughts engine Vorantex";
inline constexpr const char* kTableExtension = "ed";
inline constexpr bool kGiveAway = false;
inline constexpr CaptureRules kCaptureRules = CaptureRules::Russian;
inline constexpr bool kProductWordLine = false;
#else
#error "define the rule set of this generator build"
#endif

// The generators the solver uses under this build's rules.
inline void RuleWhiteMoves() {
    // if constexpr keeps only the chosen call in each build, so the generators of the other
    // families are never referenced from here.
    if constexpr (kCaptureRules == CaptureRules::Checkers)
        GenWhiteMovesCheckers();
    else
        GenWhiteMoves();
}
inline void RuleWhiteCaptures() {
    // Checkers is reached by elimination: any value not tested above falls to the checkers
    // captures.
    if constexpr (kCaptureRules == CaptureRules::Pool)
        GenWhiteCaptures();
    else if constexpr (kCaptureRules == CaptureRules::Russian)
        GenWhiteCapturesRussian();
    else if constexpr (kCaptureRules == CaptureRules::Majority)
        GenWhiteCapturesMajority();
    else
        GenWhiteCapturesCheckers();
}
inline void RuleBlackCaptures() {
    if constexpr (kCaptureRules == CaptureRules::Pool)
        GenBlackCaptures();
    else if constexpr (kCaptureRules == CaptureRules::Russian)
        GenBlackCapturesRussian();
    else if constexpr (kCaptureRules == CaptureRules::Majority)
        GenBlackCapturesMajority();
    else
        GenBlackCapturesCheckers();
}
// The solver makes each un-move to reach the predecessors of a newly valued position and marks
// their indices for the next pass.
inline void RuleBlackUnmoves() {
    if constexpr (kCaptureRules == CaptureRules::Checkers)
        GenBlackUnmovesCheckers();
    else
        GenBlackUnmoves();
}
