# GoogleTest for the test programs: GTest::gtest and GTest::gtest_main.
#
# The machine's installed GoogleTest if there is one; otherwise a source tree
# built along with the project, VELDRAN_GOOGLETEST_SOURCE (Debian's googletest
# package puts one in /usr/src/googletest). A cross build finds no installed
# one, as its find root holds only the target's libraries.
#
# Included by every directory that builds tests: the targets are global, so the
# first inclusion makes them and later ones find them in place, while the
# GoogleTest module's functions need including in each directory.
if(NOT TARGET GTest::gtest_main)
  find_package(GTest QUIET GLOBAL)
endif()
if(NOT TARGET GTest::gtest_main)
  set(VELDRAN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest source tree, built when no installed GoogleTest is found")
  if(NOT EXISTS ${VELDRAN_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR
      "No GoogleTest found: install it (Debian: googletest libgtest-dev), point "
      "GTest_DIR at an installed one, or VELDRAN_GOOGLETEST_SOURCE at its source tree "
      "(now ${VELDRAN_GOOGLETEST_SOURCE}); or configure with -DBUILD_TESTING=OFF")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELDRAN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Source trees before 1.11 do not name their targets GTest:: themselves.
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

include(GoogleTest)
