# Runtime settings for the sanitizer builds, handed to ctest so that a plain
# `ctest` in such a build directory runs every test program with them.
set(DM_SANITIZER_DIR ${CMAKE_CURRENT_LIST_DIR})
configure_file(${DM_SANITIZER_DIR}/ctest_env.cmake.in ${PROJECT_BINARY_DIR}/sanitizer_env.cmake @ONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
             ${PROJECT_BINARY_DIR}/sanitizer_env.cmake)
