# `cmake --build --preset windows --target package`: tonquill-<version>-win64.msi, a Windows
# Installer package, and tonquill-<version>-win64.zip, the same programs for users who install
# nothing, in the build folder; windows_package.cmake makes both. The windows, boardload.exe and
# presetedit.exe, go in once they are built here. Included before the folders, so that their
# tests (tests/windows_package/) make packages by the same command.
find_program(WIXL wixl)
if(NOT WIXL)
  message(STATUS "wixl not found: the package target makes the .zip alone")
endif()

# The command that makes the packages of VERSION in OUTPUT_DIR from the programs built here.
# The targets need not exist yet: generator expressions look for them once the tree is read.
# With STAND_INS (the tests'), tonquill.exe stands in for a window not built, under its name, so
# that the package's parts for the windows are tried before the windows exist.
function(tonquill_windows_package_command out version output_dir)
  cmake_parse_arguments(PARSE_ARGV 3 arg STAND_INS "" "")
  set(stand_in)
  if(arg_STAND_INS)
    set(stand_in $<TARGET_FILE:tonquill>)
  endif()
  set(command ${CMAKE_COMMAND} -DVERSION=${version} -DOUTPUT_DIR=${output_dir}
              -DSTRIP=${CMAKE_STRIP} -DWIXL=${WIXL})
  foreach(program tonquill boardload presetedit)
    string(TOUPPER ${program} variable)
    # $<IF> would look for the file of a target that is not there.
    set(exists $<TARGET_EXISTS:${program}>)
    list(APPEND command
         -D${variable}_EXE=$<${exists}:$<TARGET_FILE:${program}>>$<$<NOT:${exists}>:${stand_in}>)
  endforeach()
  # The loader's icon, made in win32/common, for Programs and Features.
  set(icon $<TARGET_PROPERTY:tq_win32_icons,BINARY_DIR>/boardload.ico)
  list(APPEND command -DBOARDLOAD_ICON=$<$<TARGET_EXISTS:boardload>:${icon}>
       -P ${PROJECT_SOURCE_DIR}/cmake/windows_package.cmake)
  set(${out} ${command} PARENT_SCOPE)
endfunction()

# CMake reserves the name package where CPack's files are: a build tree configured with the
# Debian package's CPack before has them.
file(REMOVE ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake)
tonquill_windows_package_command(_package_command ${PROJECT_VERSION} ${CMAKE_BINARY_DIR})
add_custom_target(package COMMAND ${_package_command}
                  COMMENT "Making tonquill-${PROJECT_VERSION}-win64.msi and .zip" VERBATIM)
# Once every folder is read: the programs that exist are built before they are packaged.
function(_tonquill_package_programs)
  foreach(program tonquill boardload presetedit)
    if(TARGET ${program})
      add_dependencies(package ${program})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL _tonquill_package_programs)
