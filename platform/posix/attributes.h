// The extended attributes a save carries from the old file to the new one:
// the POSIX ACL, user attributes, a security label and whatever else the
// process may read and set.
#pragma once

// The attributes of the file at 'from' (a path, so that a file the process
// may write but not read keeps them too) given to the open file 'to', and
// those 'to' got from its folder but 'from' lacks taken away. What cannot
// be set is left out: the save goes on without it.
void keepExtendedAttributes(const char* from, int to);
