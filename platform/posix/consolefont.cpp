#include "consolefont.h"

#include <sys/ioctl.h>

#include <vector>

enum { upperHalfBlock = 0x2580, lowerHalfBlock = 0x2584 };

BlockGlyphs blockGlyphsForMap(const struct unipair* pairs, size_t count) {
    bool upper = false, lower = false;
    for (size_t i = 0; i < count; ++i) {
        upper |= pairs[i].unicode == upperHalfBlock;
        lower |= pairs[i].unicode == lowerHalfBlock;
    }
    return upper && lower ? halfBlocks : wholeCells;
}

BlockGlyphs consoleBlockGlyphs(int fd) {
    std::vector<struct unipair> pairs(1024);
    for (int tries = 0; tries < 3; ++tries) {
        struct unimapdesc map = {static_cast<unsigned short>(pairs.size()), pairs.data()};
        if (ioctl(fd, GIO_UNIMAP, &map) == 0) return blockGlyphsForMap(pairs.data(), map.entry_ct);
        if (map.entry_ct <= pairs.size()) return halfBlocks;  // no console, or no map to tell
        pairs.resize(map.entry_ct);  // the map grew: the kernel says how large it is
    }
    return halfBlocks;
}
