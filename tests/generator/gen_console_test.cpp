// The generator programs driven through standard input, as a user runs them:
// the dialogue (golden transcripts), every build's title and extension, the
// answers to unusual input, resuming, and the failures that end a run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>

#include "gen_test_util.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    // The exit code when the program ended normally, and −1 otherwise, for example when a signal
    // killed it.
    int status;
    std::string output;
};

// Runs a generator program in folder with the given standard input.
[[maybe_unused]] ProgramRun RunProgram(const char* program, const fs::path& folder, const std::string& input) {
    // Input and output files live in the run folder and are removed afterwards, so TableFiles sees
    // only what the program left.
    const fs::path in = folder / "stdin.txt", out = folder / "stdout.txt";
    gentest::WriteFile(in, input);
    // The shell changes into the folder so that tables are read and written there. Standard error
    // joins the captured output, so transcripts include it. Each path sits in single quotes, so it
    // must not contain one.
    const std::string command = "cd '" + folder.string() + "' && '" + program + "' < '" + in.string() + "' > '" +
                                out.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    ProgramRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, gentest::ReadFile(out)};
    fs::remove(in);
    fs::remove(out);
    return r;
}

// The elapsed seconds are the only part of a transcript that may vary.
[[maybe_unused]] std::string WithoutSeconds(const std::string& text) {
    // Example: "Complete in 12 sec." becomes "Complete in N sec." in both the transcript and the
    // golden file.
    return std::regex_replace(text, std::regex("Complete in [0-9]+ sec\\."), "Complete in N sec.");
}

[[maybe_unused]] std::string Golden(const char* name) { return gentest::ReadFile(fs::path(GEN_GOLDEN_DIR) / name); }

[[maybe_unused]] std::vector<std::string> TableFiles(const fs::path& folder) {
    // Every entry in the folder counts, including temporary files or directories a run leaves
    // behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The prompt ends without a newline, because the answer comes from standard input and is not
// echoed.
[[maybe_unused]] const std::string kPoolTitle =
    "\nVorantex\n\nEndgame database generator for pool draughts\n\nEnter the number of pieces in database: ";

#if GEN_CONSOLE_HEAVY
// The heavy build gives the fixture a different suite name. Only the kings-only comparison is
// compiled there.
#define GenConsole GenConsoleHeavy
#endif

class GenConsole : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, so tables from one test never reach another.
    gentest::TempFolder folder;
};

}  // namespace

#if !GEN_CONSOLE_HEAVY

TEST_F(GenConsole, ThreePiecesFromAnEmptyFolderThenAgain) {
    const ProgramRun first = RunProgram(GEN_PROGRAM_POOL, folder.Path(), "3\n");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(WithoutSeconds(first.output), WithoutSeconds(Golden("pool_3_pieces_empty_folder.txt")));
    // Three pieces write 16 tables. The second run, which finds them all, must match a different
    // transcript.
    EXPECT_EQ(TableFiles(folder.Path()).size(), 16u);
    const ProgramRun second = RunProgram(GEN_PROGRAM_POOL, folder.Path(), "3\n");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(WithoutSeconds(second.output), WithoutSeconds(Golden("pool_3_pieces_all_present.txt")));
}

TEST_F(GenConsole, EveryBuildNamesItsRulesAndExtension) {
    struct Build {
        const char* program;
        const char* title;
        const char* extension;
    } builds[] = {
        {GEN_PROGRAM_POOL, "\nVorantex\n\nEndgame database generator for pool draughts\n\n", "ped"},
        {GEN_PROGRAM_LOSERS, "\nVorantex\n\nEndgame database generator for draughts\n\n", "led"},
        {GEN_PROGRAM_CHECKERS, "\nVorantex\n\nEndgame database generator for checkers\n\n", "ced"},
        {GEN_PROGRAM_CHECKERSLOSERS, "\nVorantex\n\nEndgame database generator for checkers\n\n", "lced"},
        {GEN_PROGRAM_BRAZIL, "\nVorantex\n\nEndgame database generator for brazil draughts\n\n", "bed"},
        {GEN_PROGRAM_LEGACY, "\nEndgame database generator for draughts engine Vorantex\n\n", "ed"},
    };
    for (const Build& b : builds) {
        gentest::TempFolder own;
        // Two pieces in a fresh folder per build. Each build must write the same four table names
        // with its own extension, and solve 21001 together with 20110.
        const ProgramRun r = RunProgram(b.program, own.Path(), "2\n");
        EXPECT_EQ(r.status, 0) << b.program;
        const std::string expectedStart = std::string(b.title) + "Enter the number of pieces in database: ";
        EXPECT_EQ(r.output.substr(0, expectedStart.size()), expectedStart) << b.program;
        const std::string ext = b.extension;
        EXPECT_EQ(TableFiles(own.Path()),
                  (std::vector<std::string>{"20011." + ext, "20110." + ext, "21001." + ext, "21100." + ext}))
            << b.program;
        EXPECT_NE(r.output.find("\n\n21001." + ext + " and 20110." + ext + "\n"), std::string::npos) << b.program;
    }
}

TEST_F(GenConsole, NumberOfPiecesOutsideTwoToSix) {
    // The 2-piece tables are made first. A count of 7 or an overlong number is refused with "Too
    // many pieces". A count of 1, 0 or −4 only loads the four existing tables, in the order shown,
    // and generates nothing.
    RunProgram(GEN_PROGRAM_POOL, folder.Path(), "2\n");
    const std::string loading = "Loading 21100.ped\nLoading 21001.ped\nLoading 20110.ped\nLoading 20011.ped\n";
    struct Case {
        const char* input;
        std::string output;
    } cases[] = {
        {"7\n", kPoolTitle + "Too many pieces\n"},
        {"99999999999999\n", kPoolTitle + "Too many pieces\n"},
        {"1\n", kPoolTitle + loading},
        {"0\n", kPoolTitle + loading},
        {"-4\n", kPoolTitle + loading},
    };
    for (const Case& c : cases) {
        const ProgramRun r = RunProgram(GEN_PROGRAM_POOL, folder.Path(), c.input);
        EXPECT_EQ(r.status, 0) << c.input;
        EXPECT_EQ(r.output, c.output) << c.input;
    }
    // No answer may add a table, so the four 2-piece tables are all that remain.
    EXPECT_EQ(TableFiles(folder.Path()).size(), 4u);
}

TEST_F(GenConsole, TwoPiecesMakeThreePairs) {
    // Blank space before the number and words after it are accepted.
    const ProgramRun r = RunProgram(GEN_PROGRAM_POOL, folder.Path(), "  \n 2 pieces\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("-  Generating 2-pieces databases   -\n"), std::string::npos);
    size_t at = 0;
    for (const char* pair : {"\n\n21100.ped\n", "\n\n21001.ped and 20110.ped\n", "\n\n20011.ped\n"}) {
        // Each search starts where the previous pair was found, which checks the order of the
        // three pairs. After a miss, at is npos, so every later pair fails too.
        at = r.output.find(pair, at);
        EXPECT_NE(at, std::string::npos) << pair;
    }
    EXPECT_EQ(r.output.find("3-pieces"), std::string::npos);
}

TEST_F(GenConsole, InputThatIsNotANumber) {
    // Letters, empty input, blank lines, a leading letter and a lone minus sign all end with
    // status 1, the same message, and no table.
    for (const char* input : {"abc\n", "", "\n\n", "x3\n", "-\n"}) {
        const ProgramRun r = RunProgram(GEN_PROGRAM_POOL, folder.Path(), input);
        EXPECT_EQ(r.status, 1) << input;
        EXPECT_EQ(r.output, kPoolTitle + "Not a number: enter the number of pieces (2 to 6) as digits\n") << input;
        EXPECT_TRUE(TableFiles(folder.Path()).empty()) << input;
    }
}

TEST_F(GenConsole, MissingTwinIsSolvedAgainWithItsPair) {
    RunProgram(GEN_PROGRAM_POOL, folder.Path(), "2\n");
    const std::string split = gentest::ReadFile(folder.Path() / "21001.ped");
    const std::string twin = gentest::ReadFile(folder.Path() / "20110.ped");
    // With one of the twins gone, both are solved again together. The untouched 21100 is not
    // regenerated, and both files come out byte for byte as before.
    fs::remove(folder.Path() / "20110.ped");
    const ProgramRun r = RunProgram(GEN_PROGRAM_POOL, folder.Path(), "2\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("Loading 21001.ped\n"), std::string::npos);
    EXPECT_NE(r.output.find("\n\n21001.ped and 20110.ped\n"), std::string::npos);
    EXPECT_EQ(r.output.find("\n\n21100.ped\n"), std::string::npos);
    EXPECT_EQ(gentest::ReadFile(folder.Path() / "21001.ped"), split);
    EXPECT_EQ(gentest::ReadFile(folder.Path() / "20110.ped"), twin);
}

TEST_F(GenConsole, ShortOrCorruptFileIsGeneratedAgain) {
    RunProgram(GEN_PROGRAM_POOL, folder.Path(), "2\n");
    const fs::path file = folder.Path() / "21100.ped";
    const std::string good = gentest::ReadFile(file);
    std::string withThree = good;
    // The second corrupt copy is the intact file with bits set in byte 100. The first corrupt copy
    // is the file cut to 247 bytes.
    withThree[100] = static_cast<char>(withThree[100] | 0x0C);
    for (const std::string& bad : {good.substr(0, 247), withThree}) {
        gentest::WriteFile(file, bad);
        const ProgramRun r = RunProgram(GEN_PROGRAM_POOL, folder.Path(), "2\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.output.find("Loading 21100.ped\ncan't read\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("\n\n21100.ped\n"), std::string::npos);
        // Each corrupt file is reported as unreadable and rewritten exactly as the good one.
        EXPECT_EQ(gentest::ReadFile(file), good);
    }
}

TEST_F(GenConsole, FileThatCannotBeWrittenEndsTheRun) {
    // A directory in the way of the temporary file makes the final write of 21100.ped fail.
    fs::create_directory(folder.Path() / "21100.ped.tmp");
    const ProgramRun r = RunProgram(GEN_PROGRAM_POOL, folder.Path(), "3\n");
    // Status 3 ends the run before the next pair is reached, and no 21100.ped is left behind.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.output.find("Verifing...\rcan't write 21100.ped\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("21001.ped and"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder.Path() / "21100.ped"));
}

TEST_F(GenConsole, VerificationMismatchIsReportedAndNotWritten) {
    RunProgram(GEN_PROGRAM_POOL, folder.Path(), "2\n");
    // Every position of one king against a man stored as a draw, its twin
    // missing: the pair is solved again around the wrong values.
    const std::string wrong(217, '\0');
    // The stored table is replaced by 217 zero bytes.
    gentest::WriteFile(folder.Path() / "21001.ped", wrong);
    fs::remove(folder.Path() / "20110.ped");
    const ProgramRun r = RunProgram(GEN_PROGRAM_POOL, folder.Path(), "3\n");
    // Status 4: the mismatch is reported, the twin is not written, the damaged file is left as it
    // was, and the 3-piece stage never starts.
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.output.find("Must be win\n"), std::string::npos);
    EXPECT_NE(r.output.find("Verification failed: 21001.ped and 20110.ped not written\n"), std::string::npos);
    EXPECT_EQ(r.output.find("3-pieces"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder.Path() / "20110.ped"));
    EXPECT_EQ(gentest::ReadFile(folder.Path() / "21001.ped"), wrong);
}

#endif  // !GEN_CONSOLE_HEAVY

// Without men, crowning in the middle of a capture cannot happen: the pool
// build and the legacy Russian build give the very same kings-only tables.
// The heavy run compares the four-piece tables both programs wrote once for
// every heavy check (the CTest fixtures heavy_tables_<program>).
TEST_F(GenConsole, KingsOnlyTablesOfPoolAndLegacyRussianAreIdentical) {
#if GEN_CONSOLE_HEAVY
    const int n = 4;
    // The heavy run only reads tables written beforehand and fails at once if either folder is
    // missing.
    const fs::path pool = GEN_SHARED_TABLES_POOL, legacy = GEN_SHARED_TABLES_LEGACY;
    for (const fs::path& shared : {pool, legacy})
        ASSERT_TRUE(fs::is_directory(shared)) << shared << " is missing: the CTest fixture heavy_tables_<program> writes it";
#else
    const int n = 3;
    // The light run writes 3-piece tables into two subfolders of its own.
    const fs::path pool = folder.Path() / "pool", legacy = folder.Path() / "legacy";
    fs::create_directories(pool);
    fs::create_directories(legacy);
    ASSERT_EQ(RunProgram(GEN_PROGRAM_POOL, pool, std::to_string(n) + "\n").status, 0);
    ASSERT_EQ(RunProgram(GEN_PROGRAM_LEGACY, legacy, std::to_string(n) + "\n").status, 0);
#endif
    int compared = 0;
    for (int pieces = 2; pieces <= n; ++pieces)
        for (int wk = 1; wk < pieces; ++wk) {
            // The names are pieces, white count and the rest, then "00". For n = 3 that gives
            // 21100, 31200 and 32100, three tables. n = 4 adds three more, for six.
            const std::string name = std::to_string(pieces) + std::to_string(wk) + std::to_string(pieces - wk) + "00";
            const std::string a = gentest::ReadFile(pool / (name + ".ped"));
            // An empty file would make the equality below hold trivially.
            EXPECT_FALSE(a.empty()) << name;
            EXPECT_EQ(a, gentest::ReadFile(legacy / (name + ".ed"))) << name;
            ++compared;
        }
    EXPECT_EQ(compared, n == 4 ? 6 : 3);
    // With men the rules differ, and so do some tables.
    EXPECT_NE(gentest::ReadFile(pool / "30111.ped"), gentest::ReadFile(legacy / "30111.ed"));
}
