# Makes the Windows packages of one version (run with cmake -P, by the windows preset's package
# target and by the package tests):
#   cmake -DVERSION=1.0 -DOUTPUT_DIR=DIR -DSTRIP=x86_64-w64-mingw32-strip -DWIXL=wixl
#         -DTONQUILL_EXE=tonquill.exe [-DBOARDLOAD_EXE=boardload.exe] [-DPRESETEDIT_EXE=...]
#         [-DBOARDLOAD_ICON=boardload.ico] -P windows_package.cmake
# gives DIR/tonquill-VERSION-win64/ (the programs, stripped, and their licences), and from that
# folder DIR/tonquill-VERSION-win64.zip (the folder itself, for users who install nothing) and
# DIR/tonquill-VERSION-win64.msi (packaging/windows/tonquill.wxs). Without WIXL, no .msi.
cmake_minimum_required(VERSION 3.25)
get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
foreach(variable VERSION OUTPUT_DIR STRIP TONQUILL_EXE)
  if(NOT ${variable})
    message(FATAL_ERROR "windows_package.cmake: ${variable} is not given")
  endif()
endforeach()

# Fixed for good: by it Windows Installer knows every version of the package as one product, so
# that a newer one replaces an older. Each version's own product code is made from it.
set(upgrade_code aff1d9dd-07bb-487c-8410-86236aa8ae0c)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "Tonquill ${VERSION}" TYPE SHA1 UPPER)

set(name tonquill-${VERSION}-win64)
set(staged ${OUTPUT_DIR}/${name})
file(REMOVE_RECURSE ${staged})
file(MAKE_DIRECTORY ${staged})
set(windows)
foreach(program TONQUILL BOARDLOAD PRESETEDIT)
  string(TOLOWER ${program} file)
  if(${program}_EXE)
    execute_process(COMMAND ${STRIP} --strip-all -o ${staged}/${file}.exe ${${program}_EXE}
                    COMMAND_ERROR_IS_FATAL ANY)
    set(${program}_IN_PACKAGE 1)
  else()
    set(${program}_IN_PACKAGE 0)
  endif()
endforeach()
# Windows' editor opens text files with LF line ends as they are.
file(COPY_FILE ${source_dir}/LICENSE ${staged}/LICENSE.txt)
file(COPY_FILE ${source_dir}/third_party/rtmidi/LICENSE "${staged}/RtMidi LICENSE.txt")

file(REMOVE ${OUTPUT_DIR}/${name}.zip ${OUTPUT_DIR}/${name}.msi)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${name}.zip --format=zip ${name}
                WORKING_DIRECTORY ${OUTPUT_DIR} COMMAND_ERROR_IS_FATAL ANY)

if(NOT WIXL)
  message(STATUS "wixl not found (Debian's package wixl): no ${name}.msi")
  return()
endif()
# wixl finds the files of the descriptor in the folder it runs in, and by paths from there.
set(icon)
if(BOARDLOAD_ICON)
  file(RELATIVE_PATH icon ${staged} ${BOARDLOAD_ICON})
endif()
execute_process(
  COMMAND ${WIXL} --arch x64 --output ${OUTPUT_DIR}/${name}.msi
          --define Version=${VERSION} --define ProductCode=${product_code}
          --define UpgradeCode=${upgrade_code}
          --define Boardload=${BOARDLOAD_IN_PACKAGE} --define Presetedit=${PRESETEDIT_IN_PACKAGE}
          --define BoardloadIcon=${icon}
          ${source_dir}/packaging/windows/tonquill.wxs
  WORKING_DIRECTORY ${staged} COMMAND_ERROR_IS_FATAL ANY)
