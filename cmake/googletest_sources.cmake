# GoogleTest for builds Debian ships no GoogleTest for (Windows, the browser): Debian's
# googletest package's sources, built with this build's compiler. It defines GTest::gtest,
# GTest::gtest_main and GTest::gmock as the installed package does. Included before our
# warnings are set.
if(BUILD_TESTING)
  set(GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
