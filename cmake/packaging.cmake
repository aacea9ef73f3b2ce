# `cmake --build --preset default --target package`: tonquill_<version>_<arch>.deb, a Debian
# package of what `cmake --install` installs, under /usr, with the copyright and changelog that
# Debian asks of every package (added by package_docs.cmake). The architecture is dpkg's, the
# dependencies are those dpkg-shlibdeps finds for the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A placeholder until the project has an address of its own for its packages.
set(CPACK_PACKAGE_CONTACT "Tonquill developers <packages@tonquill.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for the Tonquill MIDI synthesizer daughterboards")
# Debian's extended description: lines under 80 columns, an empty line between paragraphs.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Desktop and command-line tools for the Tonquill Q4 and Q6S boards:\n"
  "presetedit edits the board's 26 preset parameters and saves them as *.TQP\n"
  "preset files; boardload finds the board on a MIDI output and input pair (or a\n"
  "serial port), identifies it and writes a firmware image, preset, sound bank\n"
  "or memory image into its flash, with progress and a result line.\n"
  "\n"
  "tonquill is the command-line face of the same code, for scripts and SSH\n"
  "sessions: it shows and writes presets, lists ports, identifies, uploads and\n"
  "reboots, and runs a simulated board so that everything can be tried without\n"
  "hardware.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Debian's programs carry no .comment section (the compilers' names and versions): an install that
# strips (CPack's, `cmake --install --strip`) takes it out after strip, as dh_strip does.
set(_installed_programs)
foreach(program tonquill boardload presetedit)
  if(TARGET ${program})
    list(APPEND _installed_programs ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>)
  endif()
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${_installed_programs})
      execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
        \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
# Whatever the umask of the build, the package's folders are 0755 (its files are 0644 or 0755 by
# their install rules).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_docs.cmake)
set(CPACK_TONQUILL_DOCS_DIR ${PROJECT_SOURCE_DIR}/packaging)
include(CPack)
