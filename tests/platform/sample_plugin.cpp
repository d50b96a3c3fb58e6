// A minimal plug-in for the platform tests: one plain export, one hidden
// function, and a message box shown from inside the plug-in.
#include "platform.h"

EI_EXPORT int EI_CALL SampleAdd(int a, int b) { return a + b; }

EI_EXPORT void EI_CALL SampleShowBox(const char* text) { plat::MessageBox(text, "Sample", plat::MB_OK); }

int HiddenHelper() { return 42; }

// A counter of the library instance, to tell instances apart.
EI_EXPORT int EI_CALL SampleCount() {
    static int count = 0;
    return ++count;
}
