# Sanitizer options for single test programs, appended to what
# sanitizer_env.cmake sets for all of them. Included at the end of
# tests/CMakeLists.txt, where those programs' tests are known.

# Appends options to ASAN_OPTIONS for the named tests; a name that is no
# test any more stops the configuration.
function(dm_asan_options options)
  foreach(test ${ARGN})
    if(NOT TEST ${test})
      message(FATAL_ERROR "${test}: no such test; update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::${options}")
  endforeach()
endfunction()

# Qt WebEngine frees some of its own objects through a pointer to a smaller
# base type (its allocator does not need the size), which ASan reports as
# new-delete-type-mismatch inside libQt6WebEngineCore when a page goes away.
# Only the programs that load pages into a web view and so meet it have the
# check off; the other programs with a main window keep it.
dm_asan_options(new_delete_type_mismatch=0 window_webbrowser app_fetch app_batch app_walk app_resume app_netwindow
                app_window_notes)

# On a real X server, libxkbcommon-x11 copies the keymap's names with
# strndup out of the server's reply, where they are not zero-terminated;
# strict_string_checks reports that read as an overflow before the window
# opens. The X platform's session libraries (libdbus, the input method and
# accessibility bridges) also keep allocations to the end that they never
# free, and the exit code would carry them. The programs that run the
# program on an X server have both checks off; the same code's leaks are
# checked in every offscreen program.
dm_asan_options(new_delete_type_mismatch=0:strict_string_checks=0:detect_leaks=0 x11_shortcuts x11_window_keep x11_access
                x11_desktop_entry app_exit)
