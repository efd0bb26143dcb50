// Our environment block (PSP:2Ch): its variables, and the program's own
// path that DOS 3 and later put behind them.
#pragma once
#include "../common/text.h"

// The value of the variable, "" when it is missing; `name` ends with '='.
Text environmentValue(const char* name);
// The folder the program was started from, with its trailing backslash;
// "" when DOS gives no path.
Text programFolder();
