// The suite's engines in the host's real main window, in-process against a
// private Xvfb server: the run tree's Engines/ holds every engine plug-in
// built in this tree (and the random movers); Select engines lists each one
// by the name its EI_GetName gives; two different engines are chosen in the
// dialog; Engines match plays several moves in the window, each legal by the
// reference rules of the engine that made it. Screenshots of the dialog and
// of the match go to the build tree (SUITE_SCREENSHOT_DIR); the ones in
// docs/screenshots are copies.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "commands.h"
#include "engine_games.h"
#include "engine_host.h"
#include "game_record.h"
#include "gui_driver.h"
#include "highlight.h"
#include "main_window.h"
#include "match_state.h"
#include "platform.h"
#include "play.h"
#include "play_flags.h"
#include "resources.h"
#include "rules_referee.h"
#include "settings.h"
#include "window.h"
#include "x_events.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// "path=File.dll" entries, '|'-separated.
std::vector<std::pair<std::string, std::string>> SuiteEngines() {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(SUITE_ENGINE_FILES);
    std::string entry;
    while (std::getline(in, entry, '|')) {
        size_t eq = entry.find('=');
        if (eq != std::string::npos && fs::exists(entry.substr(0, eq)))
            out.push_back({entry.substr(0, eq), entry.substr(eq + 1)});
    }
    out.push_back({engine_games::RandomMoverPath(referee::Rules::Russian), "RandomRussian.dll"});
    out.push_back({engine_games::RandomMoverPath(referee::Rules::Pool), "RandomPool.dll"});
    return out;
}

// The rules each engine file plays.
referee::Rules RulesOfFile(const std::string& file) {
    if (file == "Vorantex.dll") return referee::Rules::Checkers;
    if (file == "RandomPool.dll" || file == "pomix_pool_0_39.dll") return referee::Rules::Pool;
    if (file == "pomix_brazil_0_39.dll") return referee::Rules::Brazil;
    return referee::Rules::Russian;
}

std::string NameOf(const std::string& path) {
    LibraryHandle module = LoadLibrary(path.c_str());
    if (!module) return "";
    std::string name;
    if (auto getName = GetProc<EI_GetName_t>(module, "EI_GetName")) {
        const char* text = getName();
        if (text) name = text;
    }
    FreeLibrary(module);
    return name;
}

// A window's client area as PNG in the screenshot folder.
void Screenshot(HWND window, const std::string& name) {
    fs::create_directories(SUITE_SCREENSHOT_DIR);
    const std::string png = std::string(SUITE_SCREENSHOT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(gui::SaveClientPng(window, png)) << png;
}

TEST(SuiteWindow, EveryEngineIsListedByNameAndTwoOfThemPlayAMatchInTheWindow) {
    if (getenv("VORANTEX_NO_X_SERVER")) GTEST_SKIP() << "no X server";

    // The run tree: every engine, a stand-in database library, two openings.
    engine_games::TempRunTree tree;
    std::vector<std::pair<std::string, std::string>> expected;  // display name, file
    for (const auto& [path, file] : SuiteEngines()) {
        tree.AddEngine(path, file);
        const std::string name = NameOf(path);
        ASSERT_FALSE(name.empty()) << file << " gives no name";
        expected.push_back({name, file});
    }
    tree.AddEngine(SUITE_TABELINK, "Tabelink.dll");
    std::sort(expected.begin(), expected.end());
    std::ofstream("fly.dat") << "c3d4 f6g5\na3b4 b6a5\n";

    // The two engines to play: the first two Russian ones present, in this
    // order of preference (the random movers when no other is built).
    const std::vector<std::string> preference = {"Tradox_1_4.dll", "Quintarr_1_0.dll", "pomix_russian_0_39.dll",
                                                 "Sovelianda.dll", "Zetpel.dll",      "RandomRussian.dll",
                                                 "RandomPool.dll"};
    std::vector<std::string> chosen;
    for (const std::string& file : preference)
        for (const auto& e : expected)
            if (e.second == file && chosen.size() < 2) chosen.push_back(file);
    ASSERT_EQ(chosen.size(), 2u);

    std::ofstream(kSettingsFileName) << "[Options]\nBase time=0\nIncremental time=200\nMemory limit=32\n";
    gui::MainWindowSession window;
    std::string error;
    ASSERT_TRUE(window.Open(&error)) << error;

    const bool dialogOpened = gui::WithDialog(IDM_ENGINES, [&](HWND d) {
        for (int list : {IDC_FIRST_ENGINE, IDC_SECOND_ENGINE}) {
            std::vector<std::pair<std::string, std::string>> listed;
            for (int i = 0; i < ComboGetCount(d, list); ++i)
                listed.push_back({ComboGetText(d, list, i), ComboGetItemData(d, list, i)});
            EXPECT_EQ(listed, expected) << "every plug-in by its display name, the database library not";
        }
        for (int k = 0; k < 2; ++k) {
            const int list = k == 0 ? IDC_FIRST_ENGINE : IDC_SECOND_ENGINE;
            for (int i = 0; i < ComboGetCount(d, list); ++i)
                if (ComboGetItemData(d, list, i) == chosen[k]) ComboSetCurSel(d, list, i);
        }
        ProcessMessages(0.3);
        // The dialog is a top-level window of its own: taken from the X server.
        const unsigned long xid = xev::FindTopLevelTitled("Select engines...");
        EXPECT_NE(xid, 0u);
        fs::create_directories(SUITE_SCREENSHOT_DIR);
        const std::string command = "import -window " + std::to_string(xid) + " '" + SUITE_SCREENSHOT_DIR +
                                    "/suite-select-engines.png' 2>/dev/null";
        EXPECT_EQ(system(command.c_str()), 0) << command;
        ClickDlgButton(d, IDOK);
    });
    ASSERT_TRUE(dialogOpened) << "the dialog did not open";
    EXPECT_EQ(std::string(FirstEngineFileName), chosen[0]);
    EXPECT_EQ(std::string(SecondEngineFileName), chosen[1]);

    // The match, through the window's own message loop.
    OnCommand(IDM_ENGINES_MATCH);
    ASSERT_TRUE(MatchMode.load()) << "the match did not start";
    ASSERT_NE(MatchFirstEngine(), nullptr);
    EXPECT_NE(std::string(MatchFirstEngine()->name), MatchSecondEngine()->name);
    // The first game's first plies, as the record holds them when there
    // are enough (the game goes on meanwhile).
    const std::string start = OpeningTable.position[0];
    constexpr size_t kPlies = 8;
    std::vector<std::string> plies;
    EXPECT_TRUE(gui::PumpUntil(
        [&] {
            if (GameRecord.plies.size() < kPlies || MatchState.currentOpening != 0 || coloursSwapped) return false;
            for (const GamePly& ply : GameRecord.plies) plies.push_back(ply.shortText);
            return true;
        },
        120))
        << GameRecord.plies.size() << " plies";
    ProcessMessages(0.3);
    InvalidateMainWindow();
    ProcessMessages(0.3);
    Screenshot(MainWindow.load(), "suite-engine-match");

    // Every recorded move legal by the rules of the engine that made it
    // (White: the first engine in the first game).
    std::string position = start;
    const referee::Rules whiteRules = RulesOfFile(chosen[0]);
    const referee::Rules blackRules = RulesOfFile(chosen[1]);
    ASSERT_GE(plies.size(), kPlies);
    for (const std::string& ply : plies) {
        const referee::Rules rules = position[32] == 'w' ? whiteRules : blackRules;
        std::vector<referee::LegalMove> named;
        for (const referee::LegalMove& m : referee::Moves(rules, position))
            if (m.from == ply.substr(0, 2) && m.to == ply.substr(3, 2) && m.taken.empty() == (ply[2] == '-'))
                named.push_back(m);
        ASSERT_FALSE(named.empty()) << ply << " in " << position;
        position = named[0].after;
    }
    for (const MessageBoxRecord& box : window.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}

}  // namespace
