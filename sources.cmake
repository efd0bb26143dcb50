# The system's own code and the platform code every target shares: the
# files that must keep the freestanding dialect (the DOS build uses this list).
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
# Shared by the targets whose display is kept in memory (POSIX, the tests).
set(ORVIK_MEMORY_DISPLAY_SOURCES
    platform/common/cellmemory.cpp
    platform/common/framebuffer.cpp
    platform/common/mousedriver.cpp
    platform/common/codepage.cpp
)
