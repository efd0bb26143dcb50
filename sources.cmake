# The sources by folder. The system's own code and platform/common/, which
# every target shares, must keep the freestanding dialect (the DOS build
# uses this list).
set(ORVIK_SYSTEM_SOURCES
    shell/startup.cpp
    shell/mainloop.cpp
    shell/mainscreen.cpp
    shell/dispatch.cpp
    shell/errortrap.cpp
    storage/items.cpp
    storage/folders.cpp
    storage/shortcuts.cpp
    screens/editor.cpp
    screens/screensaver.cpp
    screens/exitscreen.cpp
    platform/common/text.cpp
    platform/common/console.cpp
    platform/common/fileslot.cpp
    platform/common/readline.cpp
    platform/common/mouse.cpp
    platform/common/line.cpp
)
# platform/memory/: the display kept in memory, for the targets without
# video memory (POSIX, the tests).
set(ORVIK_MEMORY_DISPLAY_SOURCES
    platform/memory/cellmemory.cpp
    platform/memory/framebuffer.cpp
    platform/memory/mousedriver.cpp
    platform/memory/codepage.cpp
)
