// The spine: start-up, then the main loop, which only the exit screen ends.
#pragma once

[[noreturn]] void startUp();
