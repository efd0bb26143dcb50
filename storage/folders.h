// The folder settings file: a base path and the three folder names.
#pragma once
#include "records.h"

// Reads "folders.dat" from the settings folder into settings.
void readFolderSettings(FolderSettings& settings);
// The shortcut file of a folder: the base path, the name and ".dat", joined.
Text shortcutFileOf(const FolderSettings& settings, const Text& folder);
