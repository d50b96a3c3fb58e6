// The host's settings: the text file VorantexGUI.ini in the working folder,
// read whole into memory when the main window is created, read and changed
// in memory while the program runs, and written back whole when the main
// window is destroyed.
//
// The store keeps the file's sections and lines in their order, including
// lines it does not understand (unknown sections, entries without '=',
// sections that appear twice, lines before the first section header), so the
// file comes back out with everything it held. Only blank lines are not
// kept: the written file has one empty line after each block.
//
// Everything here runs on the window thread.
#pragma once

#include <stdint.h>

#include <list>
#include <string>

// The name of the host's settings file.
inline constexpr const char* kSettingsFileName = "VorantexGUI.ini";

// One "[name]" block of the file and its lines in order. An entry is
// normally "key=value" but may be any non-empty line of the file.
struct SettingsSection {
    std::string name;  // without the brackets, blanks kept
    // A list, so the text of an entry stays where it is while other entries
    // are added or removed (GetSetting hands out pointers into it).
    std::list<std::string> entries;
};

struct SettingsStoreState {
    // Lines that stood before the first section header, written back first.
    std::list<std::string> leadingEntries;
    // The sections in order of first appearance; a name may appear twice.
    std::list<SettingsSection> sections;
    // The file name given to LoadSettings, used again by SaveSettings.
    std::string fileName;
    bool fileNameKnown = false;
};

extern SettingsStoreState SettingsStore;

// Reads the file into the store (the store is emptied first) and remembers
// its name. A missing or unreadable file gives an empty store. Lines of any
// length are read whole; a "\r\n" line ending reads as "\n".
void LoadSettings(const char* fileName);

// Writes the whole store to the file name given to LoadSettings, replacing
// the file. Returns false (and says so on standard error) when the file
// cannot be written or LoadSettings was never called; a file that was there
// is then left as it was.
bool SaveSettings();

// The value of "key=" in the first section of that name, or, when the key is
// absent, the default (which is then appended to the section as
// "key=default" so that it is part of the file at the next save), or null
// when no default is given. A missing section is appended, even when no
// default is given. The returned text lies inside the store and stays valid
// until the same key is set again or the store is loaded again.
const char* GetSetting(const char* section, const char* key, const char* defaultValue);

// Replaces the key in the first section of that name: every "key=" entry of
// that section is removed and "key=value" is appended at its end.
void SetSetting(const char* section, const char* key, const char* value);

// The first section with this exact name, or null.
SettingsSection* FindSection(const char* name);
// Appends a new empty section with this name and returns it.
SettingsSection* AppendSection(const char* name);
// The value text of the first "key=" entry of a section, or null.
const char* GetSectionValue(SettingsSection* section, const char* key);
// Removes every "key=" entry of the section and appends "key=value".
void SetSectionValue(SettingsSection* section, const char* key, const char* value);

// The decimal text-to-integer conversion of settings and dialog fields:
// leading white space, an optional sign, digits; anything else ends the
// number and no digits give 0. A number beyond 32 bits is clamped to the
// nearest 32-bit value. A null text gives 0.
int32_t TextToInt32(const char* text);

// ---- The values the host keeps from its settings ---------------------------

enum { kEngineFileNameSize = 256 };

// "Memory limit" of section "Options": megabytes for each engine.
extern int32_t MemoryLimitMb;
// "Base time" of section "Options": minutes per side.
extern int32_t BaseTimeMinutes;
// "Incremental time" of section "Options": milliseconds added per move.
extern int32_t IncrementMs;
// "First" and "Second" of section "Engines": the two engine plug-ins' file
// names in the engines folder; empty when not chosen.
extern char FirstEngineFileName[kEngineFileNameSize];
extern char SecondEngineFileName[kEngineFileNameSize];

// Reads the five values above from the store, with the defaults "64", "5"
// and "0" for the three numbers; an absent engine key leaves its name empty,
// a longer name is cut to 255 characters. Done once at window creation,
// after LoadSettings.
void ReadHostSettings();

// The time-control text of the game file and of the match resume: the base
// time in seconds, and when the increment is not 0 a plus sign and the
// increment in whole seconds ("300", "300+2"). out holds at least
// kTimeControlTextSize bytes.
enum { kTimeControlTextSize = 32 };
void FormatTimeControl(int32_t baseMinutes, int32_t incrementMs, char* out);
