// The BIOS video mode as the screens need it after a command.
#pragma once

// Sets 80 x 25 colour text again, with the BIOS's page, colours and font.
void resetTextMode();
