// The engine match: openings, the resume scan of games.pdn and the start.
#include "match.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <string>

#include "board.h"
#include "engine_host.h"
#include "game_record.h"
#include "match_state.h"
#include "platform.h"
#include "play.h"
#include "play_flags.h"
#include "rules.h"
#include "settings.h"

static_assert(static_cast<int>(kPositionStringSize) <= static_cast<int>(kOpeningPositionSize), "a PositionString fits an opening slot");

namespace {

// ---- Lines ----------------------------------------------------------------------------

// Reads one line (up to '\n' or the end of the stream) and keeps at most
// maxLength + 1 of its characters, so that memory stays bounded however long
// the line is; a "\r\n" ending counts as a line break. *tooLong is set when
// the line has more than maxLength characters. False when nothing could be
// read: the stream was at its end (or failed) before the line began.
bool ReadBoundedLine(std::istream& in, size_t maxLength, std::string& line, bool* tooLong) {
    line.clear();
    *tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    if (!in.good() || buffer == nullptr) {
        in.setstate(std::ios::failbit);
        return false;
    }
    size_t length = 0;
    bool readAny = false;
    for (;;) {
        int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        readAny = true;
        if (c == '\n') break;
        ++length;
        if (line.size() <= maxLength) line.push_back(static_cast<char>(c));
    }
    if (!readAny) {
        in.setstate(std::ios::failbit);
        return false;
    }
    if (length > 0 && length == line.size() && line.back() == '\r') {
        line.pop_back();
        --length;
    }
    *tooLong = length > maxLength;
    return true;
}

PdnTag NamedTag(const char* name) {
    PdnTag tag = {};
    snprintf(tag.name, sizeof tag.name, "%s", name);
    return tag;
}

bool IsBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// ---- The resume scan ------------------------------------------------------------------------

// The tags of one match game of games.pdn, in fields of fixed size.
struct MatchGameTags {
    char white[128];
    char black[128];
    char result[8];
    char timeControl[32];
    char fen[128];
    // "Round": the opening number, a point and the colour digit ("1": the
    // first engine played White, "2": the second did).
    char round[32];
    // A value did not fit its field: the game is not counted.
    bool overlong;

    bool Complete() const {
        return white[0] != '\0' && black[0] != '\0' && result[0] != '\0' && timeControl[0] != '\0' &&
               fen[0] != '\0';
    }
};

void CopyField(char* field, size_t size, const char* value, bool* overlong) {
    size_t length = strlen(value);
    if (length >= size) {
        *overlong = true;
        length = size - 1;
    }
    memcpy(field, value, length);
    field[length] = '\0';
}

// Copies a tag into its field when it is one of the five.
void TakeTag(MatchGameTags& game, const PdnTag& tag) {
    if (strcmp(tag.name, "White") == 0) {
        CopyField(game.white, sizeof game.white, tag.value, &game.overlong);
    } else if (strcmp(tag.name, "Black") == 0) {
        CopyField(game.black, sizeof game.black, tag.value, &game.overlong);
    } else if (strcmp(tag.name, "Result") == 0) {
        CopyField(game.result, sizeof game.result, tag.value, &game.overlong);
    } else if (strcmp(tag.name, "TimeControl") == 0) {
        CopyField(game.timeControl, sizeof game.timeControl, tag.value, &game.overlong);
    } else if (strcmp(tag.name, "FEN") == 0) {
        CopyField(game.fen, sizeof game.fen, tag.value, &game.overlong);
    } else if (strcmp(tag.name, "Round") == 0) {
        // Only read for a match of an engine against itself; a value too
        // long for the field has no colour digit.
        bool tooLong = false;
        CopyField(game.round, sizeof game.round, tag.value, &tooLong);
        if (tooLong) game.round[0] = '\0';
    }
}

// The colour digit of a "Round" value: 1 (the first engine played White), 2
// (the second did), or 0 when the value has none.
int RoundColour(const char* round) {
    const char* point = strrchr(round, '.');
    if (!point || point == round) return 0;
    if (strcmp(point + 1, "1") == 0) return 1;
    if (strcmp(point + 1, "2") == 0) return 2;
    return 0;
}

enum Outcome { WhiteWon, BlackWon, Drawn, Unknown };

Outcome OutcomeOf(const char* result) {
    if (strcmp(result, "1-0") == 0 || strcmp(result, "2-0") == 0) return WhiteWon;
    if (strcmp(result, "0-1") == 0 || strcmp(result, "0-2") == 0) return BlackWon;
    if (strcmp(result, "1/2-1/2") == 0 || strcmp(result, "1-1") == 0) return Drawn;
    return Unknown;
}

// Counts one outcome from the first engine's side.
void CountForFirstEngine(Outcome outcome, bool firstPlayedWhite) {
    if (outcome == Drawn) {
        ++MatchScore.draws;
    } else if ((outcome == WhiteWon) == firstPlayedWhite) {
        ++MatchScore.wins;
    } else {
        ++MatchScore.losses;
    }
}

// Counts and marks one game read back from games.pdn when it belongs to this
// match.
void JudgeGame(const MatchGameTags& game, const char* expectedTimeControl, const char* firstName,
               const char* secondName) {
    if (game.overlong || !game.Complete()) return;
    if (strcmp(game.result, "*") == 0) return;
    if (strcmp(game.timeControl, expectedTimeControl) != 0) return;
    int32_t opening = -1;
    for (int32_t i = 0; i < OpeningTable.count; ++i) {
        if (OpeningTable.usable[i] && strcmp(OpeningTable.fen[i], game.fen) == 0) {
            opening = i;
            break;
        }
    }
    if (opening < 0 || !firstName || !secondName) return;
    Outcome outcome = OutcomeOf(game.result);
    if (outcome == Unknown) return;
    if (strcmp(firstName, secondName) == 0) {
        // An engine against itself: the names fit both colour orders, so the
        // game's "Round" tells which one it was. It counts once, from the
        // first engine's side, and marks only that order.
        if (strcmp(firstName, game.white) != 0 || strcmp(firstName, game.black) != 0) return;
        const int colour = RoundColour(game.round);
        if (colour == 0) return;
        CountForFirstEngine(outcome, colour == 1);
        (colour == 1 ? OpeningTable.playedFirstWhite : OpeningTable.playedSecondWhite)[opening] = 1;
        return;
    }
    if (strcmp(firstName, game.white) == 0 && strcmp(secondName, game.black) == 0) {
        CountForFirstEngine(outcome, true);
        OpeningTable.playedFirstWhite[opening] = 1;
    }
    if (strcmp(firstName, game.black) == 0 && strcmp(secondName, game.white) == 0) {
        CountForFirstEngine(outcome, false);
        OpeningTable.playedSecondWhite[opening] = 1;
    }
}

bool TagIs(const PdnTag& tag, const char* name) { return strcmp(tag.name, name) == 0; }

}  // namespace

// ---- Tag lines ---------------------------------------------------------------------------------

PdnTag ReadPdnTag(std::istream& in) {
    std::string line;
    bool tooLong = false;
    if (!ReadBoundedLine(in, kMaxPdnLineLength, line, &tooLong)) return NamedTag(kErrorReadTag);
    if (tooLong) return NamedTag(kIncorrectTag);

    const size_t n = line.size();
    size_t i = 0;
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n || line[i] != '[') return NamedTag(kIncorrectTag);
    ++i;
    size_t nameStart = i;
    while (i < n && !IsBlank(line[i])) ++i;
    if (i >= n) return NamedTag(kIncorrectTag);
    size_t nameEnd = i;
    ++i;
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n || line[i] != '"') return NamedTag(kIncorrectTag);
    ++i;
    size_t valueStart = i;
    while (i < n && line[i] != '"') ++i;
    if (i >= n) return NamedTag(kIncorrectTag);
    size_t valueEnd = i;
    ++i;
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n || line[i] != ']') return NamedTag(kIncorrectTag);

    size_t nameLength = nameEnd - nameStart;
    size_t valueLength = valueEnd - valueStart;
    if (nameLength >= kPdnTagTextSize || valueLength >= kPdnTagTextSize) return NamedTag(kIncorrectTag);
    PdnTag tag = {};
    memcpy(tag.name, line.data() + nameStart, nameLength);
    memcpy(tag.value, line.data() + valueStart, valueLength);
    return tag;
}

// ---- Openings ------------------------------------------------------------------------------------

void LoadOpenings() {
    OpeningTable.count = 0;
    std::ifstream in(kOpeningsFileName, std::ios::binary);
    if (!in) return;

    int refused = 0;
    int firstRefusedLine = 0;
    std::string firstRefusal;
    std::string line;
    while (OpeningTable.count < kMaxOpenings) {
        bool tooLong = false;
        if (!ReadBoundedLine(in, kMaxOpeningLineLength, line, &tooLong)) break;
        int32_t i = OpeningTable.count++;
        OpeningTable.position[i][0] = '\0';
        OpeningTable.fen[i][0] = '\0';
        OpeningTable.playedFirstWhite[i] = 0;
        OpeningTable.playedSecondWhite[i] = 0;
        OpeningTable.usable[i] = 0;

        const char* why = nullptr;
        char position[kPositionStringSize] = {};
        if (tooLong) {
            why = "The line is longer than 1023 characters";
        } else if (!MovesTextToPositionString(line.c_str(), position, &why)) {
            if (!why) why = "The line gives no position";
        } else {
            PositionStringToBoard(position);
            if (GenerateLegalMoves() == 0) why = "The side to move has no move in this position";
            ResetMoveList();
        }
        if (why) {
            // Kept in the numbering, never played.
            OpeningTable.playedFirstWhite[i] = 1;
            OpeningTable.playedSecondWhite[i] = 1;
            if (refused++ == 0) {
                firstRefusedLine = i + 1;
                firstRefusal = why;
            }
            continue;
        }
        memcpy(OpeningTable.position[i], position, kPositionStringSize);
        char fen[kFenTextSize];
        PositionStringToFen(position, fen);
        size_t fenLength = strlen(fen);
        if (fenLength >= kOpeningFenSize) {
            // Not reached by a position of at most 12 pieces a colour.
            OpeningTable.playedFirstWhite[i] = 1;
            OpeningTable.playedSecondWhite[i] = 1;
            continue;
        }
        memcpy(OpeningTable.fen[i], fen, fenLength + 1);
        OpeningTable.usable[i] = 1;
    }

    if (refused > 0) {
        std::string text = "Line " + std::to_string(firstRefusedLine) + " of " + kOpeningsFileName +
                           " is not used as an opening: " + firstRefusal + ".";
        if (refused > 1) {
            text += "\n" + std::to_string(refused) + " lines of " + kOpeningsFileName + " are not used in all.";
        }
        plat::MessageBox(text.c_str(), "Error", plat::MB_OK | plat::MB_ICONERROR);
    }
}

// ---- Resume ----------------------------------------------------------------------------------------

void ResumeMatchFromPdn() {
    ZeroMatchScore();
    for (int32_t i = 0; i < OpeningTable.count; ++i) {
        // An opening that cannot be played stays marked in both orders.
        uint8_t played = OpeningTable.usable[i] ? 0 : 1;
        OpeningTable.playedFirstWhite[i] = played;
        OpeningTable.playedSecondWhite[i] = played;
    }
    char expectedTimeControl[kTimeControlTextSize];
    FormatTimeControl(BaseTimeMinutes, IncrementMs, expectedTimeControl);

    std::ifstream in(kGameFileName, std::ios::binary);
    if (!in) return;
    EngineSlot* first = MatchFirstEngine();
    EngineSlot* second = MatchSecondEngine();
    const char* firstName = first ? first->name : nullptr;
    const char* secondName = second ? second->name : nullptr;
    const bool selfMatch = firstName && secondName && strcmp(firstName, secondName) == 0;

    PdnTag tag;
    bool pending = false;  // tag holds a tag read but not yet looked at
    for (;;) {
        if (!pending) tag = ReadPdnTag(in);
        pending = false;
        if (TagIs(tag, kErrorReadTag)) break;
        if (!TagIs(tag, "Event") || strcmp(tag.value, "Match") != 0) continue;

        MatchGameTags game = {};
        bool ended = false;
        // In a match of an engine against itself the game's "Round" is
        // needed too, wherever it stands among the tags.
        while (!game.Complete() || (selfMatch && game.round[0] == '\0')) {
            tag = ReadPdnTag(in);
            if (TagIs(tag, kErrorReadTag)) {
                ended = true;
                break;
            }
            if (TagIs(tag, "Event")) {
                // The next game begins: this one has no more tags, and it
                // does not take any from the next.
                pending = true;
                break;
            }
            TakeTag(game, tag);
        }
        JudgeGame(game, expectedTimeControl, firstName, secondName);
        if (ended) break;
    }
}

// ---- Start ---------------------------------------------------------------------------------------------

void StartMatch(const char* firstEngineFile, const char* secondEngineFile) {
    EngineSlot* first = LoadEngineOrRefuse(firstEngineFile, kFirstEngineCantBeLoaded);
    if (!first) return;
    EngineSlot* second = LoadEngineOrRefuse(secondEngineFile, kSecondEngineCantBeLoaded);
    if (!second) {
        UnloadEngines();  // the first engine goes too
        return;
    }
    MatchState.first = first;
    MatchState.firstSerial = first->serial;
    MatchState.second = second;
    MatchState.secondSerial = second->serial;
    MatchState.currentOpening = 0;
    MatchMode.store(true);
    LoadOpenings();
    ResumeMatchFromPdn();
    StartNextMatchGame();
}
