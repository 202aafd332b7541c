# The same build for 32-bit Windows. This machine's Wine runs only 64-bit
# programs, so the 32-bit ones are built but not run.
set(mingw_triplet i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
