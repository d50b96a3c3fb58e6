// Think time with a nearly empty clock: every engine plug-in of the build is
// loaded, given 1 ms in a position of 12 against 12 pieces with 14 kings
// (a position the host accepts), and asked for a move through EI_Think; the
// engines with the board-array interface are also asked through getmove with
// a limit of 0.001 s. Prints, after the engines' own output, the wall time
// of each call (the best and the worst of a few runs) and the move. Runs in
// a temporary run tree, so learning files go there; the tree is removed when
// the benchmark ends, also when it cannot go on.
//
//   bench_engine_clock [runs]      (default 3)
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "board_array.h"
#include "engine_interface.h"
#include "platform.h"

namespace {

const char kKingsPosition[] = "BBBWWWBWB.w.B.W.WbBWBwWbbb.W..W.w";

void EI_CALL IgnoreReport(int, int, int, const char*, const char*) {}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The array form of a PositionString as the board-array engines read it:
// element [x][y], x the file, y the rank; 'w'/'W' are the side that starts
// on ranks 1-3 (6 and 10), 'b'/'B' the other side (5 and 9).
void ToArray(const char* position, int board[8][8]) {
    memset(board, 0, sizeof(int) * 64);
    int index = 0;
    for (int y = 7; y >= 0; --y)
        for (int x = 0; x < 8; ++x) {
            if ((x + y) % 2 != 0) continue;
            switch (position[index++]) {
                case 'w': board[x][y] = PieceFirstMan; break;
                case 'W': board[x][y] = PieceFirstKing; break;
                case 'b': board[x][y] = PieceSecondMan; break;
                case 'B': board[x][y] = PieceSecondKing; break;
                default: break;
            }
        }
}

// A run tree (Engines/ and Program/) in a new temporary folder, with
// Program/ as the working folder while it lasts; the folder and all in it
// are removed at the end, after the working folder has gone back.
class TemporaryRunTree {
public:
    TemporaryRunTree() {
        char folder[] = "/tmp/engine_clock_XXXXXX";
        if (!mkdtemp(folder)) return;
        root_ = folder;
        std::error_code error;
        previous_ = std::filesystem::current_path(error);
        ready_ = mkdir((root_ + "/Engines").c_str(), 0755) == 0 && mkdir((root_ + "/Program").c_str(), 0755) == 0 &&
                 chdir((root_ + "/Program").c_str()) == 0;
    }
    ~TemporaryRunTree() {
        if (root_.empty()) return;
        std::error_code error;
        std::filesystem::current_path(previous_.empty() ? std::filesystem::temp_directory_path(error) : previous_,
                                      error);
        std::filesystem::remove_all(root_, error);
        if (error) fprintf(stderr, "the temporary run tree %s stays: %s\n", root_.c_str(), error.message().c_str());
    }
    TemporaryRunTree(const TemporaryRunTree&) = delete;
    TemporaryRunTree& operator=(const TemporaryRunTree&) = delete;

    bool Ready() const { return ready_; }

private:
    std::string root_;
    std::filesystem::path previous_;
    bool ready_ = false;
};

struct Timing {
    double best = 1e300, worst = 0;
    std::string move;
    void Add(double ms) {
        if (ms < best) best = ms;
        if (ms > worst) worst = ms;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? atoi(argv[1]) : 3;
    const TemporaryRunTree tree;
    if (!tree.Ready()) {
        fprintf(stderr, "no temporary run tree: %s\n", strerror(errno));
        return 1;
    }
    std::string table;
    char line[256];
    std::string list = CLOCK_BENCH_PLUGINS;
    size_t start = 0;
    while (start < list.size()) {
        const size_t bar = list.find('|', start);
        const std::string item = list.substr(start, bar - start);
        start = bar + 1;
        const size_t eq = item.find('=');
        const std::string label = item.substr(0, eq), path = item.substr(eq + 1);
        plat::LibraryHandle library = plat::LoadLibraryCopy(path.c_str());
        if (!library) {
            snprintf(line, sizeof line, "%-26s cannot be loaded: %s\n", label.c_str(), plat::LastLibraryError().c_str());
            table += line;
            continue;
        }
        auto init = plat::GetProc<EI_Initialization_t>(library, "EI_Initialization");
        auto setupBoard = plat::GetProc<EI_SetupBoard_t>(library, "EI_SetupBoard");
        auto setTimeControl = plat::GetProc<EI_SetTimeControl_t>(library, "EI_SetTimeControl");
        auto setTime = plat::GetProc<EI_SetTime_t>(library, "EI_SetTime");
        auto think = plat::GetProc<EI_Think_t>(library, "EI_Think");
        auto onExit = plat::GetProc<EI_OnExit_t>(library, "EI_OnExit");
        auto getmove = plat::GetProc<getmove_t>(library, "getmove");
        init(IgnoreReport, 16);
        Timing thinkTime, getmoveTime;
        for (int run = 0; run < runs; ++run) {
            setTimeControl(0, 0);
            setupBoard(kKingsPosition);
            setTime(1, 1);
            const double t0 = NowMs();
            const char* move = think();
            thinkTime.Add(NowMs() - t0);
            thinkTime.move = move ? move : "(null)";
            if (getmove) {
                int board[8][8];
                ToArray(kKingsPosition, board);
                char report[256] = "";
                int playnow = 0;
                HostMoveRecord record;
                const double t1 = NowMs();
                getmove(board, PieceColourFirst, 0.001, report, &playnow, 0, 0, &record);
                getmoveTime.Add(NowMs() - t1);
            }
        }
        char thinkText[64], getmoveText[64] = "-";
        snprintf(thinkText, sizeof thinkText, "%.1f / %.1f", thinkTime.best, thinkTime.worst);
        if (getmove) snprintf(getmoveText, sizeof getmoveText, "%.1f / %.1f", getmoveTime.best, getmoveTime.worst);
        snprintf(line, sizeof line, "%-26s %22s %22s  %s\n", label.c_str(), thinkText, getmoveText,
                 thinkTime.move.c_str());
        table += line;
        if (onExit) onExit();
        plat::FreeLibrary(library);
    }
    printf("\nThink time with 1 ms left, position %s (14 kings), %d runs each\n", kKingsPosition, runs);
    printf("%-26s %22s %22s  %s\n", "engine", "EI_Think ms best/worst", "getmove ms best/worst", "move");
    fputs(table.c_str(), stdout);
    return 0;
}
