// The board-array interface exported by the Vorantex plug-in for hosts
// outside the suite: each export hands over to the engine's call of the same
// name.
#include "board_array_calls.h"
#include "hash_table.h"
#include "learning_book.h"

EI_EXPORT int EI_CALL getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int info,
                              int moreinfo, HostMoveRecord* move) {
    return vorantex::getmove(board, color, maxtime, str, playnow, info, moreinfo, move);
}

EI_EXPORT int EI_CALL enginecommand(const char* command, char* reply) {
    return vorantex::enginecommand(command, reply);
}

namespace {

// A host of the board-array interface has no exit call: when the library is
// unloaded, the table and the open book are released here (after EI_OnExit
// this finds nothing left to release).
struct ReleaseAtUnload {
    ~ReleaseAtUnload() {
        vorantex::FreeHashTable();
        vorantex::CloseBook();
    }
} gReleaseAtUnload;

}  // namespace
