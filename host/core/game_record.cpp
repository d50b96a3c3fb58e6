/*
 * Keeps the game as a growing list of plies and an index of how many are on the board, and moves
 * the board back and forth by unmaking or remaking plies. Recording drops the redo tail before
 * appending, so the list is always one line of play. Saving appends PDN text built from the
 * record, the context and the date to games.pdn. p1.pos holds one position string, written whole
 * and validated when read back.
 */
#include "game_record.h"

#include <ctype.h>
#include <stdio.h>
#include <unistd.h>

#include "board.h"
#include "file_write.h"
#include "game_context.h"
#include "highlight.h"
#include "platform.h"
#include "rules.h"
#include "settings.h"

GameRecordState GameRecord;

namespace {

void ShowFileError(const std::string& text) {
    plat::MessageBox(text.c_str(), "Error", plat::MB_OK | plat::MB_ICONERROR);
}

void HighlightPly(const GamePly& ply) { SetHighlightSquares(CellNumber(ply.move.from), CellNumber(ply.move.to)); }

void AppendTag(std::string& text, const char* name, const std::string& value) {
    text += '[';
    text += name;
    text += " \"";
    text += value;
    text += "\"]\n";
}

// One game as it goes into the game file.
std::string GamePdnText() {
    GameFileContext context = CurrentGameFileContext();
    PdnDate date = CurrentPdnDate();
    char buffer[64];
    std::string text;

    AppendTag(text, "Event", context.matchMode ? "Match" : "?");
    AppendTag(text, "Site", "?");
    snprintf(buffer, sizeof buffer, "%d.%d.%d", date.year, date.month, date.day);
    AppendTag(text, "Date", buffer);
    if (context.matchMode) {
        // The round is the opening number counted from 1, then the colour digit: opening 0
        // unswapped gives "1.1", and opening 4 swapped gives "5.2", which the match resume scan
        // reads back. Widening before adding 1 keeps the sum from overflowing int32_t.
        snprintf(buffer, sizeof buffer, "%lld.%d", static_cast<long long>(context.currentOpening) + 1,
                 context.coloursSwapped ? 2 : 1);
        AppendTag(text, "Round", buffer);
    } else {
        AppendTag(text, "Round", "?");
    }
    AppendTag(text, "White", context.whiteName.value_or("Human"));
    AppendTag(text, "Black", context.blackName.value_or("Human"));
    AppendTag(text, "Result", GameRecord.result);
    FormatTimeControl(BaseTimeMinutes, IncrementMs, buffer);
    AppendTag(text, "TimeControl", buffer);
    if (GameRecord.startPosition[0] != '\0') AppendTag(text, "FEN", GameRecord.startPosition);
    text += '\n';

    // Each White and Black pair gets a move number: plies a, b and c give "1. a b 2. c". An empty
    // record leaves only the space and the result on the move line.
    for (size_t i = 0; i < GameRecord.plies.size(); ++i) {
        if (i % 2 == 0) {
            if (i > 0) text += ' ';
            text += std::to_string(i / 2 + 1);
            text += '.';
        }
        text += ' ';
        text += GameRecord.plies[i].shortText;
    }
    text += ' ';
    text += GameRecord.result;
    text += "\n\n";
    return text;
}

}  // namespace

void NewGameRecord(const char* position) {
    GameRecord.plies.clear();
    GameRecord.index = 0;
    SetGameResult("*");
    if (position) {
        char fen[kFenTextSize];
        PositionStringToFen(position, fen);
        snprintf(GameRecord.startPosition, sizeof GameRecord.startPosition, "%s", fen);
    } else {
        GameRecord.startPosition[0] = '\0';
    }
}

void RecordMove(const MoveRecord* move, const char* shortText) {
    // With 5 plies and index 3 after two steps back, the resize keeps plies 0 to 2, the push makes
    // 4 plies and the index becomes 4.
    GameRecord.plies.resize(GameRecord.index);  // drops the redo tail
    // SideToMove is read before the move is made, so it names the side that moves; this is why the
    // caller records first.
    GameRecord.plies.push_back(GamePly{*move, shortText, SideToMove});
    GameRecord.index = GameRecordCount();
}

void SetGameResult(const char* result) {
    snprintf(GameRecord.result, sizeof GameRecord.result, "%s", result);
}

bool StepBack() {
    if (GameRecord.index <= 0) return false;
    // The index counts the plies on the board, so the ply to take back is at index - 1; the
    // pre-decrement selects it and moves the index at once.
    const GamePly& ply = GameRecord.plies[--GameRecord.index];
    SideToMove = ply.mover;
    if (ply.mover == kWhiteToMove) {
        UnmakeWhiteMove(&ply.move);
    } else {
        UnmakeBlackMove(&ply.move);
    }
    HighlightPly(ply);
    return true;
}

bool StepForward() {
    if (GameRecord.index >= GameRecordCount()) return false;
    const GamePly& ply = GameRecord.plies[GameRecord.index++];
    if (ply.mover == kWhiteToMove) {
        MakeWhiteMove(&ply.move);
    } else {
        MakeBlackMove(&ply.move);
    }
    HighlightPly(ply);
    SideToMove = ply.mover == kWhiteToMove ? kBlackToMove : kWhiteToMove;
    return true;
}

void GoToStart() {
    // Each step gives false at its limit, so this loop runs index times, and GoToEnd's loop runs
    // count minus index times.
    while (StepBack()) {
    }
}

void GoToEnd() {
    while (StepForward()) {
    }
}

bool SaveGameToPdn() {
    const std::string text = GamePdnText();
    // Mode "ab" creates a missing file and sends every write to its end, so earlier games are
    // never overwritten.
    FILE* out = fopen(kGameFileName, "ab");
    if (!out) {
        ShowFileError(std::string("Can't write file ") + kGameFileName);
        return false;
    }
    // Where this game begins, so that a game only partly written can be cut
    // off again and the games before it stay readable.
    long start = fseek(out, 0, SEEK_END) == 0 ? ftell(out) : -1;
    bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
    if (fflush(out) != 0) written = false;
    // A failed write is cut back to the file's size before this game; when that size is unknown
    // (start is -1), the partial game stays.
    if (!written && start >= 0) {
        if (ftruncate(fileno(out), start) != 0) {
            // Nothing more can be done; the message below still tells.
        }
    }
    if (fclose(out) != 0) written = false;
    if (!written) ShowFileError(std::string("Can't write file ") + kGameFileName);
    return written;
}

bool SavePositionFile() {
    char position[kPositionStringSize];
    BoardToPositionString(position);
    if (ReplaceFileContents(kPositionFileName, position, kPlayableSquares + 1)) return true;
    ShowFileError(std::string("Can't write file ") + kPositionFileName);
    return false;
}

bool RestorePositionFile() {
    FILE* in = fopen(kPositionFileName, "rb");
    if (!in) {
        ShowFileError(std::string("Can't open file ") + kPositionFileName);
        return false;
    }
    // The first word: white space is passed over, then at most 255
    // characters are kept; a longer word is refused below as too long.
    char word[257];
    size_t length = 0;
    int c;
    while ((c = fgetc(in)) != EOF && isspace(c)) {
    }
    // Reading stops at white space, at the end of the file, or once 256 characters fill the
    // buffer, which leaves the last slot for the terminator.
    while (c != EOF && !isspace(c) && length < sizeof word - 1) {
        word[length++] = static_cast<char>(c);
        c = fgetc(in);
    }
    word[length] = '\0';
    fclose(in);

    const char* refusal = ValidatePositionString(word);
    if (refusal) {
        ShowFileError(std::string("The position in file ") + kPositionFileName + " is not restored.\n" +
                      refusal + ".");
        return false;
    }
    // The old last-move outline does not belong to the restored position, so it is cleared before
    // the board changes.
    ClearHighlightSquares();
    PositionStringToBoard(word);
    RequestRepaint();
    return true;
}
