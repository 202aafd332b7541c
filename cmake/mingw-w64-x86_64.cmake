# Cross-compiling the engine, its tests and textsearch-cli for 64-bit
# Windows with Debian's MinGW-w64; the programs run under Wine.
set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
