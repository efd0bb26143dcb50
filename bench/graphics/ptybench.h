// The paced screensaver through a pseudo-terminal, for the graphics benchmark.
#pragma once

// Prints a Markdown table: frames a second and bytes a frame per presenter,
// with the launcher at the path given.
void pacedThroughPseudoTerminal(const char* launcher);
