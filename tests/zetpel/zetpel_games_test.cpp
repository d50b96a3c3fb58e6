// Games of the Zetpel plug-in through the host: the host's board and rules
// referee, a random mover plays the other side, and every move is checked
// with the independent Russian reference. The host refuses a Russian capture
// in which a man is crowned and goes on capturing (its own rules crown only
// at the end of a move), and Zetpel does not find a host capture in which a
// man passes its crowning row and goes on as a man; either ends the game
// where it stands. Both are counted by kind; any other refusal is a fault.
#include <gtest/gtest.h>
#include <stdio.h>

#include <random>
#include <string>

#include "board.h"
#include "draughts_reference.h"
#include "engine_host.h"
#include "play_flags.h"
#include "platform.h"
#include "rules.h"
#include "stdout_capture.h"

namespace {

std::string HostPosition() {
    char position[kPositionStringSize];
    BoardToPositionString(position);
    return position;
}

// The reference's move with this text in the position, or null.
const rref::Move* ReferenceMove(const std::vector<rref::Move>& legal, const std::string& text) {
    for (const rref::Move& m : legal) {
        std::string t = rref::MoveText(m);
        if (!t.empty() && t.back() == '+') t.pop_back();
        if (t == text) return &m;
    }
    return nullptr;
}

// The host's move of this text for the side to move (the list must be fresh).
bool PlayHostMove(const std::string& text) {
    const int count = GenerateLegalMoves();
    char full[kFullMoveTextSize];
    for (int i = 0; i < count; ++i) {
        FullMoveTextOf(&HostMoveList[i], full);
        if (text == full) {
            MoveRecord move = HostMoveList[i];
            if (SideToMove == kWhiteToMove)
                MakeWhiteMove(&move);
            else
                MakeBlackMove(&move);
            SideToMove = SideToMove == kWhiteToMove ? kBlackToMove : kWhiteToMove;
            return true;
        }
    }
    return false;
}

struct Tally {
    int games = 0, engineMoves = 0, randomMoves = 0;
    int finished = 0, engineWins = 0, plyLimit = 0;
    int crownAndContinueRefused = 0;  // Zetpel's Russian capture refused by the host
    int crownAndContinueAsMan = 0;    // Zetpel's Russian capture taken by the host as a man's
    int hostOnlyCapture = 0;          // the random mover's host capture that Zetpel does not know
    int hostCaptureAsRussian = 0;     // the random mover's host capture that Zetpel reads as a crowning
};

}  // namespace

TEST(ZetpelGames, TwentyGamesAgainstARandomMover) {
    Tally tally;
    std::mt19937 rng(2026);
    plat::MessageBoxRecorder boxes;
    for (int game = 0; game < 20; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const bool engineWhite = game % 2 == 0;
        zt::StdoutCapture quiet;
        EngineSlot* engine = LoadEngineOrRefuse("Zetpel.dll", kEngineCantBeLoaded);
        ASSERT_NE(engine, nullptr);
        (engineWhite ? WhiteSlot : BlackSlot) = engine;
        VsEngineMode = true;
        SetInitialPosition();
        engine->EI_NewGame();
        engine->EI_SetTimeControl(0, 20);  // 10 ms a move
        ++tally.games;
        bool over = false;
        for (int ply = 0; ply < 160 && !over; ++ply) {
            const std::string position = HostPosition();
            const std::vector<rref::Move> legal = rref::Generator(rref::FromText(position)).LegalMoves();
            if (GenerateLegalMoves() == 0) {
                ++tally.finished;
                if ((SideToMove == kWhiteToMove) != engineWhite) ++tally.engineWins;
                over = true;
                break;
            }
            const bool engineToMove = (SideToMove == kWhiteToMove) == engineWhite;
            if (engineToMove) {
                engine->EI_SetTime(0, 0);
                ASSERT_TRUE(StartThink(engine));
                HostMessage message;
                EngineSlot* from = nullptr;
                bool got = false;
                while (GetEngineMessage(&message, 30000, &from))
                    if (message.message == WM_ENGINE_MOVE) {
                        got = true;
                        break;
                    }
                ASSERT_TRUE(got);
                ASSERT_TRUE(message.hasText) << "no move in " << position;
                const std::string text = message.text;
                const rref::Move* m = ReferenceMove(legal, text);
                ASSERT_NE(m, nullptr) << "not a Russian move: " << text << " in " << position;
                ++tally.engineMoves;
                char buffer[kMoveMessageTextSize];
                snprintf(buffer, sizeof buffer, "%s", text.c_str());
                const std::string russianResult = rref::ToText(rref::Apply(rref::FromText(position), *m));
                if (!ApplyEngineMoveText(buffer)) {
                    // Only a man crowned in the middle of its capture may be refused.
                    ASSERT_TRUE(m->crowned && !m->taken.empty()) << "refused: " << text << " in " << position;
                    ++tally.crownAndContinueRefused;
                    over = true;
                } else if (HostPosition() != russianResult) {
                    ASSERT_TRUE(m->crowned && !m->taken.empty()) << "boards differ after " << text << " in " << position;
                    ++tally.crownAndContinueAsMan;
                    over = true;
                }
            } else {
                const int pick = static_cast<int>(rng() % HostMoveCount());
                char text[kFullMoveTextSize];
                FullMoveTextOf(&HostMoveList[pick], text);
                const rref::Move* m = ReferenceMove(legal, text);
                const bool russian = m != nullptr;
                ASSERT_TRUE(PlayHostMove(text));
                const bool sameResult =
                    russian && HostPosition() == rref::ToText(rref::Apply(rref::FromText(position), *m));
                ++tally.randomMoves;
                const size_t boxesBefore = boxes.Boxes().size();
                engine->EI_MakeMove(text);
                const bool notFound = boxes.Boxes().size() > boxesBefore;
                // Zetpel finds every Russian move and misses only the host's own.
                ASSERT_EQ(notFound, !russian) << text << " in " << position;
                if (notFound) {
                    EXPECT_EQ(boxes.Boxes()[boxesBefore].text, "Zetpel: move not found");
                    ++tally.hostOnlyCapture;
                    over = true;
                } else if (!sameResult) {
                    // A man's capture through the crowning row, read by Zetpel as a
                    // crowning along the same squares.
                    ASSERT_TRUE(m->crowned && !m->taken.empty()) << "boards differ after " << text << " in " << position;
                    ++tally.hostCaptureAsRussian;
                    over = true;
                }
            }
            if (ply == 159) ++tally.plyLimit;
        }
        UnloadEngines();
        const std::string out = quiet.Text();
        ASSERT_EQ(out.find("Error"), std::string::npos);
    }
    printf("games %d: finished %d (Zetpel won %d), at the ply limit %d, Zetpel moves %d, random moves %d, "
           "crown-and-continue refused %d, taken as a man's capture %d, host-only captures %d, "
           "host captures read as crowning %d\n",
           tally.games, tally.finished, tally.engineWins, tally.plyLimit, tally.engineMoves, tally.randomMoves,
           tally.crownAndContinueRefused, tally.crownAndContinueAsMan, tally.hostOnlyCapture, tally.hostCaptureAsRussian);
    EXPECT_EQ(tally.games, tally.finished + tally.plyLimit + tally.crownAndContinueRefused + tally.crownAndContinueAsMan +
                               tally.hostOnlyCapture + tally.hostCaptureAsRussian);
}
