# What the Windows cross build adds: GoogleTest built from the sources that
# Debian's googletest package installs (nothing is downloaded), under the
# same names find_package(GTest) gives on Linux (GTest::gtest, GTest::gtest_main).
set(TESSIK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to cross-build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${TESSIK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# A cross build lists its tests when ctest runs them (under Wine), never
# while it builds.
set(TESSIK_TEST_DISCOVERY PRE_TEST)
