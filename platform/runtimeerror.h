// Run-time errors: whatever was being done is abandoned, and the program
// goes on at the error screen. Its own header, so that the texts the
// platform's procedures take can raise one too.
#pragma once

[[noreturn]] void runtimeError();
