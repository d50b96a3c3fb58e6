// The settings store: the file VorantexGUI.ini read, changed and written back.
#include <limits.h>
#include <string.h>

#include <functional>

#include "settings.h"
#include "temp_folder.h"

namespace {

// Adds nothing to TempFolderTest; each test relies on its set-up and tear-down, and the file names
// used below are opened from the folder that fixture leaves current.
class Settings : public TempFolderTest {};

// One round trip: an optional file on disk, the actions run between LoadSettings and SaveSettings,
// and the exact bytes the save must produce.
struct RoundTripCase {
    const char* name;
    // Null means the case starts with the file removed, so LoadSettings finds nothing to read.
    const char* input;  // null: no file
    std::function<void()> run;
    const char* expected;
};

// Load, run the host's reads and writes (ReadHostSettings is what the window
// does at creation; SetSetting what the dialogs do), save: the bytes written.
TEST_F(Settings, FileRoundTrips) {
    // What ReadHostSettings leaves when nothing was read: an Options section with its three
    // defaults, then an empty Engines section, each followed by one empty line.
    const std::string defaults = "[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n\n[Engines]\n\n";
    // 5 characters of "note=" plus 195 of 'x' make 200, past the 127 named by the case that uses
    // it.
    const std::string longLine = "note=" + std::string(195, 'x');  // 200 characters
    const std::string longInput = "[Look]\n" + longLine + "\n[Options]\nBase time=8\n";
    // Differs from the input only by the empty line written after each section.
    const std::string longOutput = "[Look]\n" + longLine + "\n\n[Options]\nBase time=8\n\n";
    const RoundTripCase cases[] = {
        {"first run without a file", nullptr, ReadHostSettings, defaults.c_str()},
        {"engines chosen after a first run", nullptr,
         [] {
             // Reading comes first, so the defaults are in place before the engine keys and are
             // written ahead of them.
             ReadHostSettings();
             SetSetting("Engines", "First", "Tradox_1_4.dll");
             SetSetting("Engines", "Second", "Zetpel.dll");
         },
         "[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n\n"
         "[Engines]\nFirst=Tradox_1_4.dll\nSecond=Zetpel.dll\n\n"},
        {"unchanged file with unknown sections, duplicates and lines without '='",
         "[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n; a comment\n\n"
         "[Look]\ncolour=green\njust a line\nx==y\n=\n\n"
         "[Options]\nBase time=9\nwhatever\n\n"
         "[ Engines ]\nFirst=a.dll\n\n"
         "[Engines]\nFirst=Tradox_1_4.dll\nSecond=Zetpel.dll\nFirst=ignored.dll\n\n"
         "[]\n\n[a]b]\n\n",
         [] {},
         "[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n; a comment\n\n"
         "[Look]\ncolour=green\njust a line\nx==y\n=\n\n"
         "[Options]\nBase time=9\nwhatever\n\n"
         "[ Engines ]\nFirst=a.dll\n\n"
         "[Engines]\nFirst=Tradox_1_4.dll\nSecond=Zetpel.dll\nFirst=ignored.dll\n\n"
         "[]\n\n[a]b]\n\n"},
        {"the same file read by the host keeps every line",
         "[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n\n"
         "[Look]\ncolour=green\n\n[Options]\nBase time=9\n\n[Engines]\nFirst=a.dll\nSecond=b.dll\n\n",
         ReadHostSettings,
         "[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n\n"
         "[Look]\ncolour=green\n\n[Options]\nBase time=9\n\n[Engines]\nFirst=a.dll\nSecond=b.dll\n\n"},
        {"blanks around '=' do not match the key", "[Options]\nBase time = 7\n", ReadHostSettings,
         "[Options]\nBase time = 7\nMemory limit=64\nBase time=5\nIncremental time=0\n\n[Engines]\n\n"},
        {"a set key moves to the end of its section",
         "[Options]\nMemory limit=64\nBase time=5\nIncremental time=0\n\n[Engines]\n\n",
         [] {
             // Base time already exists, yet the expected text puts it after Incremental time:
             // setting an existing key removes it and appends it.
             ReadHostSettings();
             SetSetting("Options", "Base time", "10");
         },
         "[Options]\nMemory limit=64\nIncremental time=0\nBase time=10\n\n[Engines]\n\n"},
        {"only the first of two sections of a name is read and changed",
         "[Options]\nMemory limit=64\n\n[Options]\nBase time=9\n",
         [] {
             // Only the first Options section takes the new value and the missing defaults; the
             // second keeps Base time=9, and Engines is added after both.
             ReadHostSettings();
             SetSetting("Options", "Memory limit", "128");
         },
         "[Options]\nBase time=5\nIncremental time=0\nMemory limit=128\n\n[Options]\nBase time=9\n\n"
         "[Engines]\n\n"},
        {"blank lines are not kept, one empty line follows each section",
         "\n\n[Options]\n\n\nMemory limit=64\n\n[Look]\na=1\n[Engines]\nFirst=x.dll", [] {},
         "[Options]\nMemory limit=64\n\n[Look]\na=1\n\n[Engines]\nFirst=x.dll\n\n"},
        {"CRLF line endings read as LF",
         "[Options]\r\nMemory limit=32\r\nBase time=3\r\nIncremental time=1000\r\n\r\n[Engines]\r\n"
         "First=a.dll\r\n\r\n",
         ReadHostSettings,
         "[Options]\nMemory limit=32\nBase time=3\nIncremental time=1000\n\n[Engines]\nFirst=a.dll\n\n"},
        // A file converted to CRLF twice: every carriage return at the end of
        // a line goes, so headers stay headers and the engine file name is
        // the name alone; one inside a line stays.
        {"CR CR LF line endings: no trailing carriage return stays in a name or a value",
         "[Options]\r\r\nMemory limit=32\r\r\nnote=a\rb\r\r\n\r\r\n[Engines]\r\r\nFirst=Zetpel.dll\r\r\n"
         "Second=Tradox_1_4.dll\r\r\r\n",
         [] {
             // Checks the values the host took up, not only the bytes written, so a carriage
             // return left in a name would show here.
             ReadHostSettings();
             EXPECT_STREQ(FirstEngineFileName, "Zetpel.dll");
             EXPECT_STREQ(SecondEngineFileName, "Tradox_1_4.dll");
             EXPECT_EQ(MemoryLimitMb, 32);
         },
         "[Options]\nMemory limit=32\nnote=a\rb\nBase time=5\nIncremental time=0\n\n"
         "[Engines]\nFirst=Zetpel.dll\nSecond=Tradox_1_4.dll\n\n"},
        {"lines before the first section are kept and written first",
         "stray=1\nno equals sign\n[Options]\nMemory limit=64\n", [] {},
         "stray=1\nno equals sign\n\n[Options]\nMemory limit=64\n\n"},
        {"a line longer than 127 characters is kept whole and later lines are read", longInput.c_str(),
         [] {}, longOutput.c_str()},
        {"setting a key that appears twice replaces both",
         "[Options]\nBase time=5\nMemory limit=64\nBase time=7\n",
         [] { SetSetting("Options", "Base time", "12"); },
         "[Options]\nMemory limit=64\nBase time=12\n\n"},
        {"bracket lines that are not headers stay entries", "[Options]\n[\n]\n[x\nx]\n [y]\n", [] {},
         "[Options]\n[\n]\n[x\nx]\n [y]\n\n"},
    };
    // Each case runs twice: the text saved after the case must load and save again to the same
    // bytes, so the written form is stable.
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing first keeps the previous case's file from being read by a case with no input.
        std::filesystem::remove(kSettingsFileName);
        if (c.input) WriteFile(kSettingsFileName, c.input);
        LoadSettings(kSettingsFileName);
        c.run();
        ASSERT_TRUE(SaveSettings());
        EXPECT_EQ(ReadFile(kSettingsFileName), c.expected);

        // What was written reads back to the same store and the same bytes.
        LoadSettings(kSettingsFileName);
        ASSERT_TRUE(SaveSettings());
        EXPECT_EQ(ReadFile(kSettingsFileName), c.expected);
    }
}

// 99999999999 clamps to INT32_MAX, "abc" reads as 0, " 2500ms" reads as 2500, and the
// 300-character name is cut to its first 255 characters.
TEST_F(Settings, ValuesReachTheHost) {
    WriteFile(kSettingsFileName,
              "[Options]\r\nMemory limit=99999999999\r\nBase time=abc\r\nIncremental time= 2500ms\r\n"
              "[Engines]\r\nFirst=" +
                  std::string(300, 'e') + "\r\nSecond=Zetpel.dll\r\n");
    // Seeding both names proves that ReadHostSettings overwrites them rather than leaving them as
    // they were.
    strcpy(FirstEngineFileName, "old");
    strcpy(SecondEngineFileName, "old");
    LoadSettings(kSettingsFileName);
    ReadHostSettings();
    EXPECT_EQ(MemoryLimitMb, INT32_MAX);
    EXPECT_EQ(BaseTimeMinutes, 0);
    EXPECT_EQ(IncrementMs, 2500);
    EXPECT_EQ(std::string(FirstEngineFileName), std::string(255, 'e'));
    EXPECT_STREQ(SecondEngineFileName, "Zetpel.dll");

    // Absent engine keys leave the names empty.
    WriteFile(kSettingsFileName, "[Options]\nBase time=15\n");
    // A second load replaces the store: Memory limit is no longer in the file and falls back to
    // 64.
    LoadSettings(kSettingsFileName);
    ReadHostSettings();
    EXPECT_EQ(BaseTimeMinutes, 15);
    EXPECT_EQ(MemoryLimitMb, 64);
    EXPECT_STREQ(FirstEngineFileName, "");
    EXPECT_STREQ(SecondEngineFileName, "");
}

TEST_F(Settings, GetSettingFindsCreatesAndKeepsValuesInPlace) {
    LoadSettings("missing.ini");
    // A null default gives null, but the lookup still leaves an empty Engines section behind.
    EXPECT_EQ(GetSetting("Engines", "First", nullptr), nullptr);
    ASSERT_NE(FindSection("Engines"), nullptr);  // created even without a default
    EXPECT_TRUE(FindSection("Engines")->entries.empty());

    // The pointer returned is kept and checked after 100 more keys and 100 more sections, so
    // stored values must not move when the store grows.
    const char* memory = GetSetting("Options", "Memory limit", "64");
    ASSERT_NE(memory, nullptr);
    EXPECT_STREQ(memory, "64");
    // Many more entries and sections later the text is still where it was.
    for (int i = 0; i < 100; ++i) {
        std::string key = "key" + std::to_string(i);
        GetSetting("Options", key.c_str(), "v");
        SetSetting(("Section" + std::to_string(i)).c_str(), "k", "v");
    }
    // Changing another key of the same section must also leave the text behind memory untouched.
    SetSetting("Options", "Base time", "3");
    EXPECT_STREQ(memory, "64");
    EXPECT_STREQ(GetSetting("Options", "Base time", "5"), "3");
    // A key that is a prefix of another does not match it.
    SetSetting("Options", "Base", "1");
    // With "Base" and "Base time" both present, each lookup returns its own value.
    EXPECT_STREQ(GetSetting("Options", "Base time", nullptr), "3");
    EXPECT_STREQ(GetSetting("Options", "Base", nullptr), "1");
    // Names and keys are matched exactly, case included.
    EXPECT_EQ(GetSetting("options", "Base", nullptr), nullptr);
    EXPECT_EQ(GetSetting("Options", "base time", nullptr), nullptr);
    // An empty value is a value.
    SetSetting("Engines", "Second", "");
    // The default "x" is not used, so an empty value counts as present.
    EXPECT_STREQ(GetSetting("Engines", "Second", "x"), "");
}

TEST_F(Settings, UnreadableOrUnwritableFiles) {
    // A folder in place of the file: nothing read, nothing written.
    std::filesystem::create_directory("folder.ini");
    LoadSettings("folder.ini");
    // A folder cannot be read as a file, so not even an empty section is created.
    EXPECT_TRUE(SettingsStore.sections.empty());
    ReadHostSettings();
    // With nothing read, Base time keeps its default of 5.
    EXPECT_EQ(BaseTimeMinutes, 5);
    EXPECT_FALSE(SaveSettings());
    // The failed save leaves the folder in place rather than replacing it.
    EXPECT_TRUE(std::filesystem::is_directory("folder.ini"));

    // A write that fails part-way leaves the earlier file as it was.
    WriteFile(kSettingsFileName, "[Options]\nBase time=7\n");
    LoadSettings(kSettingsFileName);
    SetSetting("Options", "Base time", "1");
    // A folder named like the file plus ".new" makes SaveSettings fail, and the file keeps the
    // bytes it had before.
    std::filesystem::create_directory(std::string(kSettingsFileName) + ".new");
    EXPECT_FALSE(SaveSettings());
    EXPECT_EQ(ReadFile(kSettingsFileName), "[Options]\nBase time=7\n");

    // A path inside folders that do not exist can be loaded, but saving to it fails.
    LoadSettings("no/such/folder/VorantexGUI.ini");
    SetSetting("Options", "Base time", "1");
    EXPECT_FALSE(SaveSettings());
}

// TextToInt32 skips leading whitespace, takes one optional sign, reads decimal digits up to the
// first other character, and clamps to the 32-bit range; no digits, as in "abc", "- 5" or a null
// text, gives 0, and "0x10" stops at the 'x' after reading 0.
TEST(SettingsNumbers, DecimalConversionClampsTo32Bits) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"64", 64},
        {"  -12abc", -12},
        {"\t\n+7", 7},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999999999", INT32_MIN},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToInt32(c.text), c.value) << (c.text ? c.text : "(null)");
    }
}

// Base minutes become seconds, 5 giving 300, and the increment in milliseconds becomes whole
// seconds, cut toward zero: 2999 gives 2 and 500 gives 0, though "+0" is still written because the
// milliseconds are not zero.
TEST(SettingsNumbers, TimeControlText) {
    const struct {
        int32_t base;
        int32_t increment;
        const char* text;
    } cases[] = {
        {5, 0, "300"},
        {5, 2000, "300+2"},
        {5, 2999, "300+2"},
        {0, 0, "0"},
        {1, 500, "60+0"},
        {INT32_MAX, 0, "128849018820"},
        {INT32_MIN, INT32_MIN, "-128849018880+-2147483"},
    };
    // INT32_MAX times 60 is 128849018820, past 32 bits, and the longest case takes 22 characters
    // plus its terminator, which kTimeControlTextSize must hold.
    for (const auto& c : cases) {
        char text[kTimeControlTextSize];
        FormatTimeControl(c.base, c.increment, text);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
