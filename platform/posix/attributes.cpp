#include "attributes.h"

#include <errno.h>
#include <string.h>
#include <sys/xattr.h>

#include "../common/text.h"

// The zero-ended names of the attributes of the file at 'path', or of the
// open 'file' where there is no path; false where they cannot be listed.
// Asked again while the list grows between the two calls.
// The bytes a list or value call gives: asked for its size, then asked
// again while it grows between the two calls. Zero-ended behind its length.
static bool attributeBytes(const char* path, const char* name, int file, Text& bytes) {
    for (;;) {
        ssize_t size = name != nullptr ? lgetxattr(path, name, nullptr, 0)
                       : path != nullptr ? llistxattr(path, nullptr, 0)
                                         : flistxattr(file, nullptr, 0);
        if (size < 0) return false;
        clearText(bytes);
        reserveText(bytes, static_cast<size_t>(size) + 1);
        size_t room = bytes.capacity - 1;
        size = name != nullptr ? lgetxattr(path, name, bytes.bytes, room)
               : path != nullptr ? llistxattr(path, bytes.bytes, room)
                                 : flistxattr(file, bytes.bytes, room);
        if (size >= 0) {
            bytes.length = static_cast<size_t>(size);
            bytes.bytes[bytes.length] = 0;
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// The zero-ended names of the attributes of the file at 'path', or of the
// open 'file' where there is no path; false where they cannot be listed.
static bool attributeNames(const char* path, int file, Text& names) { return attributeBytes(path, nullptr, file, names); }

static bool attributeValue(const char* path, const char* name, Text& value) {
    return attributeBytes(path, name, -1, value);
}

static bool listed(const Text& names, const char* name) {
    for (size_t at = 0; at < names.length; at += strlen(names.bytes + at) + 1)
        if (strcmp(names.bytes + at, name) == 0) return true;
    return false;
}

void keepExtendedAttributes(const char* from, int to) {
    Text names, inherited, value;
    if (!attributeNames(from, -1, names)) return;
    if (attributeNames(nullptr, to, inherited))
        for (size_t at = 0; at < inherited.length; at += strlen(inherited.bytes + at) + 1)
            if (!listed(names, inherited.bytes + at)) fremovexattr(to, inherited.bytes + at);
    for (size_t at = 0; at < names.length; at += strlen(names.bytes + at) + 1) {
        const char* name = names.bytes + at;
        if (attributeValue(from, name, value)) fsetxattr(to, name, value.bytes, value.length, 0);
    }
}
