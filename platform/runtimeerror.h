// Run-time errors: whatever was being done is abandoned, and the program
// goes on at the error screen. The error says what failed: a short cause
// and the file it concerns (an empty text when none), which the program's
// end reports where the target has a place for it. Its own header, so that
// the texts the platform's procedures take can raise one too.
#pragma once

struct Text;

[[noreturn]] void runtimeError(const char* cause, const Text& file);
[[noreturn]] void runtimeError(const char* cause);  // no file concerned
