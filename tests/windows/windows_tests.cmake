# Tests of the Windows build beyond the GoogleTest programs.

# The DLL's surface, read on the build machine with objdump (no Wine needed).
find_program(DURIZER_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
add_test(NAME windows_dll_surface
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DURIZER_OBJDUMP} -DDLL=$<TARGET_FILE:durizer>
        -DEXPORTS_MAP=${CMAKE_SOURCE_DIR}/frame/exports.map
        -P ${CMAKE_CURRENT_LIST_DIR}/dll_surface.cmake)
set_tests_properties(windows_dll_surface PROPERTIES LABELS windows)
