// The tables of one rule build of the generator (the build's rule definition
// comes with the library this test links), checked position by position
// against the reference solver, with the build's results, verification
// reports and error paths.
//
// GEN_TEST_PIECES sets the largest piece count generated and compared. With
// GEN_SHARED_TABLES (the heavy run) the tables compared are the ones the
// build's program wrote into that folder once for every heavy check, its
// console output beside them in GEN_SHARED_TABLES.log; otherwise the test
// generates them itself.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "egdb_index.h"
#include "gen_board.h"
#include "gen_console.h"
#include "gen_solver.h"
#include "gen_tables.h"
#include "gen_test_util.h"
#include "reference_rules.h"

using gentest::PositionOf;
using gentest::SetBoard;

namespace {

// The rules each build must follow, written out here rather than taken from
// the build.
#if defined(EGDB_POOL)
const ref::Rules kRules{ref::Moves::Pool, false};
const char kExtension[] = "ped";
#elif defined(EGDB_RUSSIAN_GIVEAWAY)
const ref::Rules kRules{ref::Moves::Russian, true};
const char kExtension[] = "led";
#elif defined(EGDB_CHECKERS)
const ref::Rules kRules{ref::Moves::Checkers, false};
const char kExtension[] = "ced";
#elif defined(EGDB_CHECKERS_GIVEAWAY)
const ref::Rules kRules{ref::Moves::Checkers, true};
const char kExtension[] = "lced";
#elif defined(EGDB_BRAZIL)
const ref::Rules kRules{ref::Moves::Brazil, false};
const char kExtension[] = "bed";
#elif defined(EGDB_RUSSIAN_LEGACY)
const ref::Rules kRules{ref::Moves::Russian, false};
const char kExtension[] = "ed";
#endif

std::string FileName(int wk, int bk, int wm, int bm) {
    char name[16];
    MakeDbFileName(name, wk, bk, wm, bm, kExtension);
    return name;
}

struct Split {
    int wk, bk, wm, bm;
};

std::vector<Split> SplitsOf(int n) {
    std::vector<Split> out;
    for (int i = 1; i < n; ++i)
        for (int wm = 0; wm <= i; ++wm)
            for (int bm = 0; bm <= n - i; ++bm) out.push_back({i - wm, n - i - bm, wm, bm});
    return out;
}

ref::Position PositionOfLists(const SquareLists& l) {
    ref::Position p = ref::EmptyPosition();
    const char kinds[4] = {'W', 'B', 'w', 'b'};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < l.count[k]; ++i) p.sq[l.square[k][i]] = kinds[k];
    return p;
}

class GEN_SUITE : public ::testing::Test {
protected:
    void SetUp() override {
        BuildBinomialTables();
        ResetDatabaseTables();
        ClearBoard();
        GeneratorThreads = 2;
        ParallelMinPositions = 1u << 17;
    }
    void TearDown() override { ResetDatabaseTables(); }

    // Generates every table of 2..n pieces in the working folder; returns the
    // console output.
    static std::string GenerateUpTo(int n) {
        gentest::StdoutCapture out;
        int status = GeneratorOk;
        for (int pieces = 2; pieces <= n && status == GeneratorOk; ++pieces) status = GeneratePieceCount(pieces);
        const std::string text = out.Stop();
        EXPECT_EQ(status, GeneratorOk) << text;
        return text;
    }
};

// Every value of every file of 2..n pieces in the working folder equals the
// reference's; index values naming no legal placement and pad pairs hold 0.
void ExpectFilesMatchReference(const ref::Solver& solver, int n) {
    for (int pieces = 2; pieces <= n; ++pieces) {
        for (const Split& s : SplitsOf(pieces)) {
            const std::string name = FileName(s.wk, s.bk, s.wm, s.bm);
            const std::string bytes = gentest::ReadFile(name);
            ASSERT_EQ(bytes.size(), TableBytes(s.wk, s.bk, s.wm, s.bm)) << name;
            const uint8_t* table = reinterpret_cast<const uint8_t*>(bytes.data());
            const uint32_t P = TableSize(s.wk, s.bk, s.wm, s.bm);
            int mismatches = 0;
            for (uint32_t x = 0; x < 4 * bytes.size(); ++x) {
                const int v = GetDbValue(table, x);
                SquareLists l;
                if (x >= P || !SquareListsOfIndex(s.wk, s.bk, s.wm, s.bm, x, &l)) {
                    if (v != 0 && ++mismatches < 5) ADD_FAILURE() << name << " unused index " << x << " holds " << v;
                    continue;
                }
                const ref::Position p = PositionOfLists(l);
                const int expected = solver.ValueOf(p);
                if (v != expected && ++mismatches < 5)
                    ADD_FAILURE() << name << " index " << x << " position " << ref::PositionText(p) << " holds " << v
                                  << ", reference " << expected;
            }
            EXPECT_EQ(mismatches, 0) << name;
        }
    }
}

}  // namespace

TEST_F(GEN_SUITE, EveryTableAgreesWithTheReferenceSolver) {
    const int n = GEN_TEST_PIECES;
#ifdef GEN_SHARED_TABLES
    ASSERT_TRUE(std::filesystem::is_directory(GEN_SHARED_TABLES))
        << GEN_SHARED_TABLES << " is missing: the CTest fixture heavy_tables_<program> writes it";
    const std::string output = gentest::ReadFile(GEN_SHARED_TABLES ".log");
    EXPECT_NE(output.find("Generating " + std::to_string(n) + "-pieces databases"), std::string::npos) << output;
    gentest::WorkingFolder folder(GEN_SHARED_TABLES);
#else
    gentest::TempFolder folder;
    const std::string output = GenerateUpTo(n);
#endif
    // Verification found nothing to report.
    for (const char* report : {"Must be", "not found", "Can't find", "Internal error", "can't"})
        EXPECT_EQ(output.find(report), std::string::npos) << report;
    ref::Solver solver(kRules, n);
    solver.Solve();
    ExpectFilesMatchReference(solver, n);
}

#if GEN_TEST_PIECES <= 3

TEST_F(GEN_SUITE, OneKingEach) {
    gentest::TempFolder folder;
    GenerateUpTo(2);
    const std::string bytes = gentest::ReadFile(FileName(1, 1, 0, 0));
    ASSERT_EQ(bytes.size(), 248u);
    int counts[4] = {};
    for (uint32_t x = 0; x < 992; ++x) ++counts[GetDbValue(reinterpret_cast<const uint8_t*>(bytes.data()), x)];
    EXPECT_EQ(counts[DbUnknown], 0);
    EXPECT_EQ(counts[DbWin] + counts[DbDraw] + counts[DbLoss], 992);
#if defined(EGDB_POOL) || defined(EGDB_BRAZIL) || defined(EGDB_RUSSIAN_LEGACY)
    // Flying kings: the side to move wins only with an immediate capture or
    // on the long diagonal's ends.
    EXPECT_EQ(counts[DbWin], 194);
    EXPECT_EQ(counts[DbDraw], 796);
    EXPECT_EQ(counts[DbLoss], 2);
#elif defined(EGDB_CHECKERS)
    // The published figure for one king each in English checkers.
    EXPECT_EQ(counts[DbWin], 230);
    EXPECT_EQ(counts[DbDraw], 654);
    EXPECT_EQ(counts[DbLoss], 108);
#elif defined(EGDB_CHECKERS_GIVEAWAY)
    // One king against one king is never a draw in English give-away.
    EXPECT_EQ(counts[DbDraw], 0);
#endif
}

TEST_F(GEN_SUITE, ResultsOfTheRuleSet) {
    // Positions looked at by the forward step without any table: the moves
    // either take black's last piece or do not exist.
    struct Case {
        const char* what;
        ref::Position position;
        int normal, giveAway;  // expected verdicts
    } cases[] = {
        {"taking black's last piece", PositionOf({{25, 'w'}, {20, 'b'}}), DbWin, DbLoss},
        {"a blocked white side", PositionOf({{9, 'w'}, {5, 'b'}}), DbLoss, DbWin},
        {"a king taking the last piece", PositionOf({{28, 'W'}, {24, 'B'}}), DbWin, DbLoss},
    };
    for (const Case& c : cases) {
        SetBoard(c.position);
        bool noMove, missing;
        const int verdict = ResolvePosition(true, &noMove, &missing);
        EXPECT_FALSE(missing) << c.what;
        EXPECT_EQ(verdict, kRules.giveAway ? c.giveAway : c.normal) << c.what;
    }
    // A side without pieces: lost, or won under give-away rules.
    SetBoard(PositionOf({{25, 'b'}}));
    EXPECT_EQ(ProbeSideToMove(), kRules.giveAway ? 10000 : -10000);
    SetBoard(PositionOf({{25, 'w'}}));
    EXPECT_EQ(ProbeOpponentToMove(), kRules.giveAway ? -10000 : 10000);
}

TEST_F(GEN_SUITE, VerificationReportsWrongValues) {
    gentest::TempFolder folder;
    GenerateUpTo(2);
    ref::Solver solver(kRules, 2);
    solver.Solve();
    uint8_t* table = DatabaseTable[DbSlot(1, 1, 0, 0)];
    // One position of each value, stored wrongly, is reported.
    struct Wrong {
        int truth, stored;
        const char* message;
    } wrongs[] = {
        {DbWin, DbLoss, "Must be win"},
        {DbLoss, DbWin, "Must be LOSE"},
        {DbDraw, DbWin, "Must be DRAW"},
    };
    for (const Wrong& w : wrongs) {
        uint32_t x = 0;
        SquareLists l;
        for (; x < 992; ++x) {
            SquareListsOfIndex(1, 1, 0, 0, x, &l);
            if (solver.ValueOf(PositionOfLists(l)) == w.truth) break;
        }
        if (x == 992) continue;  // no such position under these rules (no draws in English give-away)
        SetDbValue(table, x, w.stored);
        gentest::StdoutCapture out;
        const int64_t errors = VerifyPair(1, 1, 0, 0);
        const std::string text = out.Stop();
        // The position itself, and maybe predecessors that read it.
        EXPECT_GE(errors, 1) << w.message;
        EXPECT_NE(text.find(std::string(w.message) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\t\t"), std::string::npos) << "the board is printed";
        SetDbValue(table, x, w.truth);
    }
    // A position without a move, stored as a draw.
    SetBoard(PositionOf({{9, 'w'}, {5, 'b'}}));
    const int32_t x = PositionIndex();
    uint8_t* men = DatabaseTable[DbSlot(0, 0, 1, 1)];
    SetDbValue(men, x, DbDraw);
    gentest::StdoutCapture out;
    const int64_t errors = VerifyPair(0, 0, 1, 1);
    const std::string text = out.Stop();
    EXPECT_GE(errors, 1);
    EXPECT_NE(text.find(kRules.giveAway ? "Must be WIN\n" : "Must be LOSE\n"), std::string::npos);
}

TEST_F(GEN_SUITE, MissingSuccessorTableIsAnInternalError) {
    gentest::TempFolder folder;
    // One king against two with no two-piece table: every capture needs 21100.
    gentest::StdoutCapture out;
    const int status = GeneratePair(1, 2, 0, 0);
    const std::string text = out.Stop();
    EXPECT_EQ(status, GeneratorInternalError);
    EXPECT_NE(text.find("Internal error: table " + FileName(1, 1, 0, 0) + " is needed but missing"),
              std::string::npos)
        << text;
    EXPECT_FALSE(std::filesystem::exists(FileName(1, 2, 0, 0)));
    EXPECT_FALSE(std::filesystem::exists(FileName(2, 1, 0, 0)));
}

#if defined(EGDB_POOL)

TEST_F(GEN_SUITE, ThreadsChangeNeitherTablesNorOutput) {
    std::string output[2], files[2];
    const int threads[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        ResetDatabaseTables();
        GeneratorThreads = threads[run];
        ParallelMinPositions = 0;
        gentest::TempFolder folder;
        output[run] = GenerateUpTo(3);
        for (int n = 2; n <= 3; ++n)
            for (const Split& s : SplitsOf(n)) files[run] += gentest::ReadFile(FileName(s.wk, s.bk, s.wm, s.bm));
    }
    auto withoutTimes = [](std::string s) {
        for (size_t at = s.find("Complete in "); at != std::string::npos; at = s.find("Complete in ", at + 1))
            s.replace(at + 12, s.find(" sec.", at) - at - 12, "N");
        return s;
    };
    EXPECT_EQ(withoutTimes(output[0]), withoutTimes(output[1]));
    EXPECT_EQ(files[0], files[1]);
}

// The reports of a failed pair come out in index order: the same on one
// thread as on several, and the same on every run. Each case prepares the
// working folder from the complete 2- and 3-piece tables and then makes one
// pair again.
TEST_F(GEN_SUITE, FailureReportsAreTheSameOnAnyNumberOfThreads) {
    gentest::TempFolder folder;
    GenerateUpTo(3);
    std::map<std::string, std::string> complete;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        complete[entry.path().filename().string()] = gentest::ReadFile(entry.path());

    struct Case {
        const char* what;
        std::function<void()> damage;  // on the complete folder
        Split pair;
        int status;
        const char* report;
    } const cases[] = {
        {"two kings against one made again around a twin stored as all draws",
         [] {
             gentest::WriteFile("31200.ped", std::string(TableBytes(1, 2, 0, 0), '\0'));
             std::filesystem::remove("32100.ped");
         },
         {2, 1, 0, 0}, GeneratorVerifyFailed, "Must be"},
        {"one king against two without the two-piece tables",
         [] {
             for (const char* name : {"21100.ped", "21001.ped", "20110.ped", "20011.ped", "31200.ped", "32100.ped"})
                 std::filesystem::remove(name);
         },
         {1, 2, 0, 0}, GeneratorInternalError, "Internal error: table 21100.ped is needed but missing"},
    };
    for (const Case& c : cases) {
        std::string outputs[3];
        const int threads[3] = {1, 4, 4};
        for (int run = 0; run < 3; ++run) {
            for (const auto& [name, bytes] : complete) gentest::WriteFile(name, bytes);
            c.damage();
            ResetDatabaseTables();
            {
                gentest::StdoutCapture loading;
                ASSERT_EQ(LoadAllDatabases(), TableIoOk);
            }
            GeneratorThreads = threads[run];
            ParallelMinPositions = 0;
            gentest::StdoutCapture out;
            const int status = GeneratePair(c.pair.wk, c.pair.bk, c.pair.wm, c.pair.bm);
            outputs[run] = out.Stop();
            EXPECT_EQ(status, c.status) << c.what;
        }
        EXPECT_NE(outputs[0].find(c.report), std::string::npos) << c.what << outputs[0];
        EXPECT_TRUE(outputs[1] == outputs[0]) << c.what << ": 4 threads differ from 1";
        EXPECT_TRUE(outputs[2] == outputs[1]) << c.what << ": two runs on 4 threads differ";
    }
}

TEST_F(GEN_SUITE, LoadingChecksLengthAndValues) {
    gentest::TempFolder folder;
    GenerateUpTo(2);
    const std::string good = gentest::ReadFile("21100.ped");
    std::string lastIsThree = good;
    lastIsThree.back() = static_cast<char>(lastIsThree.back() | 0xC0);
    struct Case {
        const char* what;
        std::string bytes;
        bool loaded;
    } cases[] = {
        {"whole file", good, true},
        {"extra bytes are ignored", good + "xyz", true},
        {"short file", good.substr(0, 200), false},
        {"empty file", "", false},
        {"a value 3 first", std::string(1, '\x03') + good.substr(1), false},
        {"a value 3 last", lastIsThree, false},
    };
    for (const Case& c : cases) {
        ResetDatabaseTables();
        gentest::WriteFile("21100.ped", c.bytes);
        gentest::StdoutCapture out;
        const TableIoResult loaded = LoadAllDatabases();
        const std::string text = out.Stop();
        EXPECT_EQ(loaded, TableIoOk);
        const uint8_t* table = DatabaseTable[DbSlot(1, 1, 0, 0)];
        EXPECT_EQ(table != nullptr, c.loaded) << c.what;
        EXPECT_NE(text.find("Loading 21100.ped\n"), std::string::npos) << c.what;
        EXPECT_EQ(text.find("Loading 21100.ped\ncan't read\n") != std::string::npos, !c.loaded) << c.what << text;
        if (table) {
            EXPECT_EQ(memcmp(table, good.data(), good.size()), 0) << c.what;
        }
    }
}

TEST_F(GEN_SUITE, FailedWritesKeepTheOldFileAndNameTheNewOne) {
    gentest::TempFolder folder;
    GenerateUpTo(2);
    const std::string good = gentest::ReadFile("21100.ped");
    // A folder in the way of the temporary file: it cannot be created.
    std::filesystem::create_directory("21100.ped.tmp");
    {
        gentest::StdoutCapture out;
        const TableIoResult written = WriteDatabase(1, 1, 0, 0);
        EXPECT_EQ(out.Stop(), "can't write 21100.ped\n");
        EXPECT_EQ(written, TableIoWriteFailed);
    }
    EXPECT_EQ(gentest::ReadFile("21100.ped"), good);
    std::filesystem::remove("21100.ped.tmp");
    // A full disk: the data cannot be written.
    std::filesystem::remove("21100.ped");
    std::filesystem::create_symlink("/dev/full", "21100.ped.tmp");
    {
        gentest::StdoutCapture out;
        const TableIoResult written = WriteDatabase(1, 1, 0, 0);
        EXPECT_EQ(out.Stop(), "can't write 21100.ped\n");
        EXPECT_EQ(written, TableIoWriteFailed);
    }
    EXPECT_FALSE(std::filesystem::exists("21100.ped"));
    EXPECT_FALSE(std::filesystem::is_symlink("21100.ped.tmp"));
    // And a write that succeeds leaves no temporary file.
    EXPECT_EQ(WriteDatabase(1, 1, 0, 0), TableIoOk);
    EXPECT_EQ(gentest::ReadFile("21100.ped"), good);
    EXPECT_FALSE(std::filesystem::exists("21100.ped.tmp"));
}

// Sanitizers reserve address space, which the limit would deny them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(GEN_SUITE, TableThatCannotBeAllocatedEndsTheRun) {
    // The allocation is tried in a fresh run of this test program: in one
    // whose earlier tests ran worker threads, the allocator can still serve
    // the table from address space those threads' heaps reserved.
    if (const char* where = getenv("GEN_TEST_ALLOCATION_CHILD")) {
        if (chdir(where) != 0 || !freopen("out.txt", "w", stdout)) _exit(99);
        // Room for a little more than the program has now, not for 32 MB.
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        FILE* f = fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (!f || fscanf(f, "%lu", &pages) != 1) _exit(99);
        fclose(f);
        limit.rlim_cur = pages * 4096 + (16u << 20);
        setrlimit(RLIMIT_AS, &limit);
        const int status = GeneratePair(2, 2, 1, 1);
        fflush(stdout);
        _exit(status);
    }
    gentest::TempFolder folder;
    const std::string filter = std::string("--gtest_filter=") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                               ".TableThatCannotBeAllocatedEndsTheRun";
    fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("GEN_TEST_ALLOCATION_CHILD", folder.Path().c_str(), 1);
        // The fresh run's own test report is of no interest.
        if (!freopen("/dev/null", "w", stdout)) _exit(99);
        execl("/proc/self/exe", "gen_tables_test", filter.c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GeneratorOutOfMemory);
    EXPECT_NE(gentest::ReadFile("out.txt").find("can't allocate memory for 62211.ped\n"), std::string::npos);
}
#endif

#endif  // EGDB_POOL
#endif  // GEN_TEST_PIECES <= 3
