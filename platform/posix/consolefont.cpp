#include "consolefont.h"

#include <sys/ioctl.h>

enum { upperHalfBlock = 0x2580, lowerHalfBlock = 0x2584 };

BlockGlyphs blockGlyphsForMap(const struct unipair* pairs, size_t count) {
    bool upper = false, lower = false;
    for (size_t i = 0; i < count; ++i) {
        upper |= pairs[i].unicode == upperHalfBlock;
        lower |= pairs[i].unicode == lowerHalfBlock;
    }
    return upper && lower ? halfBlocks : wholeCells;
}

static BlockGlyphs glyphsOfConsole(int fd, unsigned short room, int triesLeft) {
    struct unipair* pairs = new struct unipair[room];
    struct unimapdesc map = {room, pairs};
    BlockGlyphs glyphs = halfBlocks;  // no console, or no map to tell
    if (ioctl(fd, GIO_UNIMAP, &map) == 0) {
        glyphs = blockGlyphsForMap(pairs, map.entry_ct);
    } else if (map.entry_ct > room && triesLeft > 1) {
        glyphs = glyphsOfConsole(fd, map.entry_ct, triesLeft - 1);  // the map grew: the kernel says how large it is
    }
    delete[] pairs;
    return glyphs;
}

BlockGlyphs consoleBlockGlyphs(int fd) { return glyphsOfConsole(fd, 1024, 3); }
