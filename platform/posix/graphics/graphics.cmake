# Graphics mode on a terminal: the frame buffer as sixel or kitty images or
# as block characters, and the readers of the terminal's answers to the probe.
set(ORVIK_POSIX_GRAPHICS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/blocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decimal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kitty.cpp
    ${CMAKE_CURRENT_LIST_DIR}/palette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scaling.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sixel.cpp
)
