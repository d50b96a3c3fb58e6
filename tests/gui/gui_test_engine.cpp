// Test plug-ins for the window tests: the engine host's test engine with
// other defaults, set when the library is loaded. The reporting build sends
// a numeric search report and thinks a little on every move, so a game shows
// search values and running clocks; the odd-name build has a display name
// full of characters that menus and lists like to interpret.
#include "../host_engines/test_engine.cpp"

namespace {

struct GuiEngineDefaults {
    GuiEngineDefaults() {
#ifdef GUI_ENGINE_ODD_NAME
        TestEngine_Configure("name", "Odd/Name & Co_1 @x");
#else
        TestEngine_Configure("name", "Reporting Engine");
        TestEngine_Configure("reports", "numeric");
        TestEngine_Configure("delay", "300");
#endif
    }
} guiEngineDefaults;

}  // namespace
