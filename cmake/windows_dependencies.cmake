# What the Windows build needs of other projects, none of which Debian ships for mingw: CLI11
# (header-only) from the build machine's copy, GoogleTest from Debian's sources of it, RtMidi
# from third_party/. Included by the top-level CMakeLists.txt before our warnings are set.

# CLI11's own package file would put the build machine's /usr/include on the cross compiler's
# path, and the C library's headers there with it; a copy of its headers alone goes instead.
find_path(CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${CLI11_HEADERS}/CLI DESTINATION ${CMAKE_BINARY_DIR}/cli11)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11)

include(${CMAKE_CURRENT_LIST_DIR}/googletest_sources.cmake)

add_subdirectory(third_party/rtmidi)
