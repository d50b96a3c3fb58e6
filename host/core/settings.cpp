/*
 * Keeps the settings file as lists of lines in SettingsStore. LoadSettings fills the leading lines
 * and the sections in file order, and SaveSettings writes all of it back in that same order. In
 * between, the getters and setters work on the first section of a name and its first "key=" line.
 * GetSetting appends a missing section and, given a default, a missing key, so the next save
 * writes out every setting that was read. ReadHostSettings turns the store's text into the host's
 * numbers and engine names, so it needs LoadSettings to have run first.
 */
#include "settings.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <fstream>

#include "file_write.h"

SettingsStoreState SettingsStore;

// These starting values equal the defaults ReadHostSettings passes, so the host holds the same
// numbers before and after a first run with no file.
int32_t MemoryLimitMb = 64;
int32_t BaseTimeMinutes = 5;
int32_t IncrementMs = 0;
char FirstEngineFileName[kEngineFileNameSize];
char SecondEngineFileName[kEngineFileNameSize];

namespace {

// True when the entry begins with the key immediately followed by '='.
bool EntryHasKey(const std::string& entry, const char* key) {
    size_t length = strlen(key);
    // The size test makes entry[length] readable. With key "Base time", "Base time=5" matches, but
    // "Base times=5" and a bare "Base time" do not.
    return entry.size() > length && entry.compare(0, length, key) == 0 && entry[length] == '=';
}

SettingsSection* FindOrAppendSection(const char* name) {
    SettingsSection* section = FindSection(name);
    // Only the first section of a name is found, so a later duplicate section is kept for saving
    // but never read or changed.
    return section ? section : AppendSection(name);
}

}  // namespace

void LoadSettings(const char* fileName) {
    SettingsStore.leadingEntries.clear();
    SettingsStore.sections.clear();
    // A null name leaves fileNameKnown false, which makes SaveSettings refuse instead of writing
    // to an empty name.
    SettingsStore.fileName = fileName ? fileName : "";
    SettingsStore.fileNameKnown = fileName != nullptr;

    // When the open fails the stream is false, the loop never runs and the store stays empty.
    std::ifstream in(SettingsStore.fileName, std::ios::binary);
    std::string line;
    SettingsSection* current = nullptr;
    while (in && std::getline(in, line)) {
        // A file written on Windows ends its lines in "\r\n", and one passed
        // through a second conversion in "\r\r\n": carriage returns at the
        // end of a line are never a part of its value or its section name.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // A header is a whole line from '[' to ']', so "[]" gives a section with an empty name.
        // "[A] x" is not a header and becomes an entry.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A repeated header appends a second section instead of merging, so the file is
            // written back as it was read.
            current = AppendSection(line.substr(1, line.size() - 2).c_str());
        } else if (current) {
            current->entries.push_back(line);
        } else {
            SettingsStore.leadingEntries.push_back(line);
        }
    }
}

bool SaveSettings() {
    if (!SettingsStore.fileNameKnown) return false;
    std::string text;
    if (!SettingsStore.leadingEntries.empty()) {
        for (const std::string& entry : SettingsStore.leadingEntries) text += entry + '\n';
        text += '\n';
    }
    for (const SettingsSection& section : SettingsStore.sections) {
        text += '[' + section.name + "]\n";
        for (const std::string& entry : section.entries) text += entry + '\n';
        text += '\n';
    }

    bool written = ReplaceFileContents(SettingsStore.fileName.c_str(), text.data(), text.size());
    if (!written) {
        fprintf(stderr, "The settings file %s could not be written.\n", SettingsStore.fileName.c_str());
    }
    return written;
}

SettingsSection* FindSection(const char* name) {
    for (SettingsSection& section : SettingsStore.sections) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

SettingsSection* AppendSection(const char* name) {
    // Sections live in a std::list, so this push_back leaves pointers to earlier sections valid.
    SettingsStore.sections.push_back(SettingsSection{name, {}});
    return &SettingsStore.sections.back();
}

const char* GetSectionValue(SettingsSection* section, const char* key) {
    for (const std::string& entry : section->entries) {
        if (EntryHasKey(entry, key)) return entry.c_str() + strlen(key) + 1;
    }
    return nullptr;
}

void SetSectionValue(SettingsSection* section, const char* key, const char* value) {
    // Every entry of the key goes: with only the first removed, an older
    // duplicate would be found again in place of the value just set.
    section->entries.remove_if([key](const std::string& entry) { return EntryHasKey(entry, key); });
    section->entries.push_back(std::string(key) + '=' + value);
}

const char* GetSetting(const char* section, const char* key, const char* defaultValue) {
    SettingsSection* found = FindOrAppendSection(section);
    const char* value = GetSectionValue(found, key);
    // A missing key with no default gives null, but FindOrAppendSection has already appended the
    // section if it was absent.
    if (value || !defaultValue) return value;
    found->entries.push_back(std::string(key) + '=' + defaultValue);
    // The text skips the key and '=': for key "Base time" and default "5" this is the "5" inside
    // the list element, and it stays put as other entries come and go.
    return found->entries.back().c_str() + strlen(key) + 1;
}

void SetSetting(const char* section, const char* key, const char* value) {
    SetSectionValue(FindOrAppendSection(section), key, value);
}

int32_t TextToInt32(const char* text) {
    if (!text) return 0;
    while (isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    // The sign is read once; a second sign, as in "--5", stops the digits and gives 0.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Accumulated as a negative number, which reaches INT32_MIN exactly.
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 - (*text - '0');
        // Pinning the value just below INT32_MIN keeps value * 10 far inside int64 however many
        // digits follow.
        if (value < INT32_MIN) {
            value = INT32_MIN - 1LL;  // stays below the range, never overflows
        }
    }
    if (negative) return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    // "2147483648" accumulates to -2147483648, below -INT32_MAX, so it becomes INT32_MAX.
    // "-2147483648" returns INT32_MIN exactly.
    return value < -static_cast<int64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(-value);
}

void ReadHostSettings() {
    MemoryLimitMb = TextToInt32(GetSetting("Options", "Memory limit", "64"));
    BaseTimeMinutes = TextToInt32(GetSetting("Options", "Base time", "5"));
    IncrementMs = TextToInt32(GetSetting("Options", "Incremental time", "0"));
    // A null default leaves an absent engine key out of the file, though the section "Engines" is
    // still appended.
    const char* first = GetSetting("Engines", "First", nullptr);
    const char* second = GetSetting("Engines", "Second", nullptr);
    // "%s" with the buffer size cuts a longer name to 255 characters and always ends it with a
    // null.
    snprintf(FirstEngineFileName, sizeof FirstEngineFileName, "%s", first ? first : "");
    snprintf(SecondEngineFileName, sizeof SecondEngineFileName, "%s", second ? second : "");
}

void FormatTimeControl(int32_t baseMinutes, int32_t incrementMs, char* out) {
    // The product is done in long long so a large minute count cannot overflow 32 bits.
    long long seconds = static_cast<long long>(baseMinutes) * 60;
    if (incrementMs != 0) {
        // The increment is cut to whole seconds. Base 5 with 2000 ms gives "300+2"; 500 ms gives
        // "300+0", since only a zero increment drops the part after the plus sign.
        snprintf(out, kTimeControlTextSize, "%lld+%d", seconds, incrementMs / 1000);
    } else {
        snprintf(out, kTimeControlTextSize, "%lld", seconds);
    }
}
