// Calling convention and export markers shared by every deliverable.
//
// Every exported function and every database operation uses the platform's
// standard calling convention. On 32-bit x86 that is stdcall (the callee
// removes its arguments); on x86-64 Linux there is only one convention, so
// the macro is empty there.
#pragma once

#if defined(__i386__)
#define EI_CALL __attribute__((stdcall))
#else
#define EI_CALL
#endif

// Marks a function that a shared library exports by plain C name. Everything
// else in a deliverable is built with hidden visibility.
#define EI_EXPORT extern "C" __attribute__((visibility("default")))
