#include "attributes.h"

#include <errno.h>
#include <string.h>
#include <sys/xattr.h>

#include <string>

// The zero-ended names of the attributes of the file at 'path', or of the
// open 'file' where there is no path; false where they cannot be listed.
// Asked again while the list grows between the two calls.
static bool attributeNames(const char* path, int file, std::string& names) {
    for (;;) {
        ssize_t size = path != nullptr ? llistxattr(path, nullptr, 0) : flistxattr(file, nullptr, 0);
        if (size < 0) return false;
        names.assign(static_cast<size_t>(size), '\0');
        if (size == 0) return true;
        size = path != nullptr ? llistxattr(path, &names[0], names.size()) : flistxattr(file, &names[0], names.size());
        if (size >= 0) {
            names.resize(static_cast<size_t>(size));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

static bool attributeValue(const char* path, const char* name, std::string& value) {
    for (;;) {
        ssize_t size = lgetxattr(path, name, nullptr, 0);
        if (size < 0) return false;
        value.assign(static_cast<size_t>(size), '\0');
        size = lgetxattr(path, name, &value[0], value.size());
        if (size >= 0) {
            value.resize(static_cast<size_t>(size));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

static bool listed(const std::string& names, const char* name) {
    for (size_t at = 0; at < names.size(); at += strlen(names.c_str() + at) + 1)
        if (strcmp(names.c_str() + at, name) == 0) return true;
    return false;
}

void keepExtendedAttributes(const char* from, int to) {
    std::string names, inherited, value;
    if (!attributeNames(from, -1, names)) return;
    if (attributeNames(nullptr, to, inherited))
        for (size_t at = 0; at < inherited.size(); at += strlen(inherited.c_str() + at) + 1)
            if (!listed(names, inherited.c_str() + at)) fremovexattr(to, inherited.c_str() + at);
    for (size_t at = 0; at < names.size(); at += strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        if (attributeValue(from, name, value)) fsetxattr(to, name, value.data(), value.size(), 0);
    }
}
