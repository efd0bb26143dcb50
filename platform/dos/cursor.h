// The console's cursor taken over from the BIOS cursor, where DOS or a
// command left it.
#pragma once

void adoptBiosCursor();
