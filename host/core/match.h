// The engine match: the openings file fly.dat, the reading of tag lines of
// games.pdn, the resume scan that skips the games a match has already played
// and the start of a match. The games themselves are played by the play
// modes (play.h). Window thread only.
#pragma once

#include <istream>

inline constexpr const char* kOpeningsFileName = "fly.dat";

// ---- Tag lines of the game file ------------------------------------------------------

enum { kPdnTagTextSize = 128 };

// One parsed tag line. Two pseudo names report failures: "ErrorReadTag" (no
// line could be read: the end of the stream) and "IncorrectTag" (the line is
// not a well-formed tag, or its name or value does not fit the 127
// characters of its field).
struct PdnTag {
    char name[kPdnTagTextSize];
    char value[kPdnTagTextSize];
};

inline constexpr const char* kErrorReadTag = "ErrorReadTag";
inline constexpr const char* kIncorrectTag = "IncorrectTag";

// The longest line of the game file that is parsed; a longer line is read
// to its end and passed over as "IncorrectTag".
enum { kMaxPdnLineLength = 16383 };

// Reads the next line of the stream and parses it:
// optional white space, '[', the name up to the next white-space character,
// optional white space, '"', the value up to the next '"' (blanks allowed),
// optional white space, ']', and anything after that. A last line without a
// line break is read like any other.
PdnTag ReadPdnTag(std::istream& in);

// ---- The openings file -----------------------------------------------------------------

// The longest line of fly.dat that is used (the line break not counted).
enum { kMaxOpeningLineLength = 1023 };

// Fills the OpeningTable from fly.dat of the working folder, one opening per
// line (at most 2048): a line with 'w' or 'W' is a PositionString, any other
// line moves played from the initial position (an empty line is the initial
// position itself). A line that gives no playable position (a position that
// is not sound, a line of 1024 characters or more, a position whose side to
// move has no move) keeps its place in the numbering but is never played;
// one message box names the first such line. A missing file gives 0
// openings. Uses the host board.
void LoadOpenings();

// Zeroes the MatchScore and the played flags, then counts and marks the
// games of this match (the two engines' display names, the current time
// control, an opening's position) found in games.pdn.
void ResumeMatchFromPdn();

// Loads both engines ("First engine can't be loaded" / "Second engine can't
// be loaded", caption "ERROR", when one cannot be loaded; nothing is then
// left loaded), sets MatchMode, reads the openings, resumes from games.pdn
// and starts the first game. The caller has unloaded every engine first.
void StartMatch(const char* firstEngineFile, const char* secondEngineFile);
