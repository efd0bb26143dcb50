// What the start-up code hands over to once the C++ world stands.
#pragma once

[[noreturn]] void startProgram();
