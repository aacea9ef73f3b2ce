# The hardening Debian's own packages get (dpkg-buildflags with hardening=+all), for every Linux
# build: the package's programs are built as the tests see them. Position-independent
# executables, a stack protector, the GOT read-only and every symbol bound at start, and the
# C library's checked string and memory functions where the build optimises (they need it) and no
# sanitizer runs (a checked function hides an overflow from AddressSanitizer).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize|_FORTIFY_SOURCE")
  # Some distributions' compilers define it already, at another level.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
