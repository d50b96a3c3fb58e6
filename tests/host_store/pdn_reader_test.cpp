// games.pdn read back by a small reader of Portable Draughts Notation written
// here from the notation's rules (tag pairs, then movetext of move numbers,
// moves and a game termination), independent of the writer: every tag line
// has the plain form, the tags come in the host's order, and every move of
// the move line is legal under the host's rules when the game is replayed
// from its FEN tag or from the initial position.
#include <ctype.h>
#include <string.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "board.h"
#include "game_context.h"
#include "game_record.h"
#include "rules.h"
#include "settings.h"
#include "temp_folder.h"

namespace {

// ---- The reader ------------------------------------------------------------------------

struct PdnMove {
    int from = 0;  // board cells
    int to = 0;
    bool capture = false;
};

struct PdnGame {
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<int> moveNumbers;     // the numbers of the "N." tokens, in order
    std::vector<size_t> numberPlies;  // how many moves came before each of them
    std::vector<PdnMove> moves;
    std::string termination;

    const std::string* Tag(const std::string& name) const {
        for (const auto& tag : tags) {
            if (tag.first == name) return &tag.second;
        }
        return nullptr;
    }
};

// A square in either notation: algebraic ("c3") or a number 1-32.
int ParseSquare(const std::string& text) {
    if (text.size() == 2 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8') {
        return CellTable[(text[0] - 'a') + ('8' - text[1]) * 8];
    }
    if (!text.empty() && text.size() <= 2 && isdigit(static_cast<unsigned char>(text[0])) &&
        isdigit(static_cast<unsigned char>(text.back()))) {
        int number = std::stoi(text);
        if (number >= 1 && number <= 32) return SquareOrder[number - 1];
    }
    return 0;
}

bool IsTermination(const std::string& token) {
    for (const char* result : {"1-0", "0-1", "1/2-1/2", "*", "2-0", "0-2", "1-1"}) {
        if (token == result) return true;
    }
    return false;
}

// A move token: squares separated by '-' (a move) or by 'x' or ':' (a
// capture, possibly through intermediate squares). Only the first and the
// last square are kept; replaying finds the move with those ends.
bool ParseMove(const std::string& token, PdnMove* move) {
    std::vector<std::string> squares(1);
    char separator = 0;
    for (char c : token) {
        if (c == '-' || c == 'x' || c == ':') {
            if (separator && (separator == '-') != (c == '-')) return false;
            separator = c;
            squares.emplace_back();
        } else {
            squares.back() += c;
        }
    }
    if (squares.size() < 2 || (separator == '-' && squares.size() != 2)) return false;
    move->from = ParseSquare(squares.front());
    move->to = ParseSquare(squares.back());
    move->capture = separator != '-';
    return move->from != 0 && move->to != 0;
}

// Reads every game of a PDN text. Fails the test on text it cannot read.
std::vector<PdnGame> ReadPdn(const std::string& text) {
    std::vector<PdnGame> games;
    PdnGame game;
    bool inMovetext = false;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    while (true) {
        skipSpace();
        if (i >= text.size()) break;
        char c = text[i];
        if (c == '[') {
            EXPECT_FALSE(inMovetext) << "a tag inside movetext at " << i;
            ++i;
            skipSpace();
            std::string name;
            while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
                name += text[i++];
            }
            skipSpace();
            EXPECT_TRUE(i < text.size() && text[i] == '"') << "tag " << name << " has no value";
            ++i;
            std::string value;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                value += text[i++];
            }
            ++i;
            skipSpace();
            EXPECT_TRUE(i < text.size() && text[i] == ']') << "tag " << name << " is not closed";
            ++i;
            EXPECT_FALSE(name.empty());
            game.tags.emplace_back(name, value);
            continue;
        }
        if (c == '{') {  // a comment
            while (i < text.size() && text[i] != '}') ++i;
            ++i;
            continue;
        }
        std::string token;
        while (i < text.size() && !isspace(static_cast<unsigned char>(text[i])) && text[i] != '[' &&
               text[i] != '{') {
            token += text[i++];
        }
        inMovetext = true;
        if (IsTermination(token)) {
            game.termination = token;
            games.push_back(game);
            game = PdnGame();
            inMovetext = false;
            continue;
        }
        size_t digits = 0;
        while (digits < token.size() && isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
        if (digits > 0 && digits < token.size() && token[digits] == '.' &&
            token.find_first_not_of('.', digits) == std::string::npos) {
            game.moveNumbers.push_back(std::stoi(token.substr(0, digits)));
            game.numberPlies.push_back(game.moves.size());
            continue;
        }
        PdnMove move;
        EXPECT_TRUE(ParseMove(token, &move)) << "not a move: '" << token << "'";
        game.moves.push_back(move);
    }
    EXPECT_FALSE(inMovetext) << "the last game has no termination";
    return games;
}

// The position of a FEN tag value: the side to move, then ':'-separated
// lists of W or B pieces: square numbers, ranges a-b, a K before a king.
bool FenToPositionString(const std::string& fen, std::string* position) {
    *position = std::string(32, '.');
    if (fen.empty() || (fen[0] != 'W' && fen[0] != 'B')) return false;
    char side = fen[0] == 'W' ? 'w' : 'b';
    size_t i = 1;
    while (i < fen.size() && fen[i] == ':') {
        ++i;
        if (i >= fen.size() || (fen[i] != 'W' && fen[i] != 'B')) return false;
        char colour = fen[i] == 'W' ? 'w' : 'b';
        ++i;
        while (i < fen.size() && fen[i] != ':' && fen[i] != '.') {
            bool king = fen[i] == 'K';
            if (king) ++i;
            size_t end = i;
            while (end < fen.size() && isdigit(static_cast<unsigned char>(fen[end]))) ++end;
            if (end == i) return false;
            int first = std::stoi(fen.substr(i, end - i));
            int last = first;
            i = end;
            if (i < fen.size() && fen[i] == '-') {
                end = ++i;
                while (end < fen.size() && isdigit(static_cast<unsigned char>(fen[end]))) ++end;
                if (end == i) return false;
                last = std::stoi(fen.substr(i, end - i));
                i = end;
            }
            for (int square = first; square <= last; ++square) {
                if (square < 1 || square > 32) return false;
                (*position)[square - 1] = king ? static_cast<char>(toupper(colour)) : colour;
            }
            if (i < fen.size() && fen[i] == ',') ++i;
        }
    }
    if (i < fen.size() && fen[i] == '.') ++i;
    *position += side;
    return i == fen.size();
}

std::string BoardPosition() {
    char text[kPositionStringSize];
    BoardToPositionString(text);
    return text;
}

// Replays moves[i..] on the host board with the host's rules. A move names
// only its ends, so when several legal moves fit, each is tried in turn.
// True when all moves are legal along some line that ends in the target
// position; the board is then left there.
bool Replay(const std::vector<PdnMove>& moves, size_t i, const std::string& target) {
    if (i == moves.size()) return BoardPosition() == target;
    GenerateLegalMoves();
    std::vector<MoveRecord> legal(HostMoveList, HostMoveListEnd);
    for (const MoveRecord& candidate : legal) {
        if (CellNumber(candidate.from) != moves[i].from || CellNumber(candidate.to) != moves[i].to ||
            (candidate.captured[0] != nullptr) != moves[i].capture) {
            continue;
        }
        uint8_t mover = SideToMove;
        if (mover == kWhiteToMove) {
            MakeWhiteMove(&candidate);
        } else {
            MakeBlackMove(&candidate);
        }
        SideToMove = mover == kWhiteToMove ? kBlackToMove : kWhiteToMove;
        if (Replay(moves, i + 1, target)) return true;
        SideToMove = mover;
        if (mover == kWhiteToMove) {
            UnmakeWhiteMove(&candidate);
        } else {
            UnmakeBlackMove(&candidate);
        }
    }
    return false;
}

// ---- The games written ---------------------------------------------------------------

struct WrittenGame {
    std::string startPosition;  // the PositionString the game began from
    bool hasFen;
    std::string finalPosition;  // after every recorded ply
    size_t plies;
    std::string result;
    GameFileContext context;
};

GameFileContext currentContext;
GameFileContext CurrentContext() { return currentContext; }

class PdnReadBack : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        SetGameFileContextSource(CurrentContext);
        BaseTimeMinutes = 15;
        IncrementMs = 5000;
    }
    void TearDown() override {
        SetGameFileContextSource(nullptr);
        TempFolderTest::TearDown();
    }
};

void PlayRandomMove(std::mt19937& random) {
    char text[kFullMoveTextSize];
    FullMoveTextOf(&HostMoveList[random() % HostMoveCount()], text);
    ASSERT_TRUE(ApplyEngineMoveText(text)) << text;
}

TEST_F(PdnReadBack, EveryGameReadsBackAndReplaysLegally) {
    std::vector<WrittenGame> written;
    std::mt19937 random(2024);
    for (int g = 0; g < 40; ++g) {
        SCOPED_TRACE(g);
        // Start: the initial position, or a position reached by random play
        // (then set up, with either side to move).
        SetInitialPosition();
        bool setUp = g % 2 == 1;
        if (setUp) {
            int warmUp = static_cast<int>(random() % 30);
            for (int i = 0; i < warmUp && GenerateLegalMoves() > 0; ++i) PlayRandomMove(random);
            if (g % 4 == 3) SideToMove = SideToMove == kWhiteToMove ? kBlackToMove : kWhiteToMove;
        }
        WrittenGame game;
        game.startPosition = BoardPosition();
        game.hasFen = setUp;
        NewGameRecord(setUp ? game.startPosition.c_str() : nullptr);

        // Play, with some undos and redos on the way; the game may end early.
        int length = g == 0 ? 0 : static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) {
            int choice = static_cast<int>(random() % 8);
            if (choice == 0) {
                StepBack();
            } else if (choice == 1) {
                StepForward();
            } else if (GenerateLegalMoves() > 0) {
                PlayRandomMove(random);
            }
        }
        GoToEnd();
        game.finalPosition = BoardPosition();
        game.plies = GameRecord.plies.size();
        const char* results[] = {"*", "1-0", "0-1", "1/2-1/2"};
        game.result = results[g % 4];
        SetGameResult(game.result.c_str());
        currentContext = GameFileContext{};
        if (g % 3 == 0) {
            currentContext.matchMode = true;
            currentContext.currentOpening = g;
            currentContext.coloursSwapped = g % 2 == 0;
            currentContext.whiteName = "Engine " + std::to_string(g);
            currentContext.blackName = "Other engine";
        } else if (g % 3 == 1) {
            currentContext.blackName = "Vorantex";  // the user plays White
        }
        game.context = currentContext;
        // Partly from the middle of the record: all plies are written anyway.
        if (g % 5 == 0) GoToStart();
        ASSERT_TRUE(SaveGameToPdn());
        written.push_back(game);
    }

    const std::string file = ReadFile(kGameFileName);

    // Every line that opens with '[' is a tag in the plain form.
    const std::regex tagLine(R"(\[[A-Za-z][A-Za-z0-9_]* "[^"]*"\])");
    size_t start = 0;
    int tagLines = 0;
    while (start < file.size()) {
        size_t end = file.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the file does not end with a line break";
        std::string line = file.substr(start, end - start);
        if (!line.empty() && line[0] == '[') {
            EXPECT_TRUE(std::regex_match(line, tagLine)) << line;
            ++tagLines;
        }
        start = end + 1;
    }

    std::vector<PdnGame> games = ReadPdn(file);
    ASSERT_EQ(games.size(), written.size());
    int expectedTagLines = 0;
    for (size_t g = 0; g < games.size(); ++g) {
        SCOPED_TRACE(g);
        const PdnGame& game = games[g];
        const WrittenGame& expected = written[g];

        std::vector<std::string> names;
        for (const auto& tag : game.tags) names.push_back(tag.first);
        std::vector<std::string> roster{"Event", "Site", "Date", "Round", "White", "Black", "Result", "TimeControl"};
        if (expected.hasFen) roster.push_back("FEN");
        EXPECT_EQ(names, roster);
        expectedTagLines += static_cast<int>(roster.size());
        const GameFileContext& context = expected.context;
        EXPECT_EQ(*game.Tag("Event"), context.matchMode ? "Match" : "?");
        EXPECT_EQ(*game.Tag("Site"), "?");
        EXPECT_TRUE(std::regex_match(*game.Tag("Date"), std::regex(R"([1-9][0-9]*\.[1-9][0-9]?\.[1-9][0-9]?)")))
            << *game.Tag("Date");
        EXPECT_EQ(*game.Tag("Round"), context.matchMode ? std::to_string(context.currentOpening + 1) +
                                                               (context.coloursSwapped ? ".2" : ".1")
                                                         : "?");
        EXPECT_EQ(*game.Tag("White"), context.whiteName.value_or("Human"));
        EXPECT_EQ(*game.Tag("Black"), context.blackName.value_or("Human"));
        EXPECT_EQ(*game.Tag("Result"), expected.result);
        EXPECT_EQ(game.termination, expected.result);
        EXPECT_EQ(*game.Tag("TimeControl"), "900+5");

        // Move numbers 1, 2, 3, ... before plies 0, 2, 4, ...
        ASSERT_EQ(game.moves.size(), expected.plies);
        ASSERT_EQ(game.moveNumbers.size(), (expected.plies + 1) / 2);
        for (size_t n = 0; n < game.moveNumbers.size(); ++n) {
            EXPECT_EQ(game.moveNumbers[n], static_cast<int>(n + 1));
            EXPECT_EQ(game.numberPlies[n], 2 * n);
        }

        // Replayed from the FEN tag, or the initial position without one.
        std::string startPosition = "bbbbbbbbbbbb........wwwwwwwwwwwww";
        if (const std::string* fen = game.Tag("FEN")) {
            ASSERT_TRUE(FenToPositionString(*fen, &startPosition)) << *fen;
        }
        EXPECT_EQ(startPosition, expected.startPosition);
        PositionStringToBoard(startPosition.c_str());
        EXPECT_TRUE(Replay(game.moves, 0, expected.finalPosition)) << "game " << g << " does not replay";
    }
    EXPECT_EQ(tagLines, expectedTagLines);
}

// The reader itself, on PDN text in forms the host does not write.
TEST(PdnReader, ReadsTheNotationsOtherForms) {
    std::vector<PdnGame> games = ReadPdn(
        "[Event \"x\"] [FEN \"B:W18,K24-26:BK1,2.\"]\r\n\r\n"
        "1. 22-18 {a comment} 11x18x25 2...  c3:e5 1-1\n"
        "[Event  \"y\\\"z\"]\n*");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(*games[0].Tag("Event"), "x");
    EXPECT_EQ(games[0].moves.size(), 3u);
    EXPECT_EQ(games[0].moves[1].from, SquareOrder[10]);
    EXPECT_EQ(games[0].moves[1].to, SquareOrder[24]);
    EXPECT_TRUE(games[0].moves[1].capture);
    EXPECT_EQ(games[0].moves[2].from, CellNumber(SquareFromName("c3")));
    EXPECT_EQ(games[0].termination, "1-1");
    EXPECT_EQ((std::vector<int>{1, 2}), games[0].moveNumbers);
    EXPECT_EQ(*games[1].Tag("Event"), "y\"z");
    std::string position;
    ASSERT_TRUE(FenToPositionString(*games[0].Tag("FEN"), &position));
    EXPECT_EQ(position, "Bb" + std::string(15, '.') + "w" + std::string(5, '.') + "WWW" + std::string(6, '.') + "b");
}

}  // namespace
