// A minimal plug-in for the platform tests: one plain export, one hidden
// function, and a message box shown from inside the plug-in.
#include "platform.h"

EI_EXPORT int EI_CALL SampleAdd(int a, int b) { return a + b; }

EI_EXPORT void EI_CALL SampleShowBox(const char* text) { plat::MessageBox(text, "Sample", plat::MB_OK); }

int HiddenHelper() { return 42; }
