# Tests of the Windows build beyond the GoogleTest programs.

# The DLL's surface, read on the build machine with objdump (no Wine needed).
find_program(DURIZER_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
add_test(NAME windows_dll_surface
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DURIZER_OBJDUMP} -DDLL=$<TARGET_FILE:durizer>
        -DEXPORTS_MAP=${CMAKE_SOURCE_DIR}/frame/exports.map
        -P ${CMAKE_CURRENT_LIST_DIR}/dll_surface.cmake)
set_tests_properties(windows_dll_surface PROPERTIES LABELS windows)
add_test(NAME windows_dll_thread_storage
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DURIZER_OBJDUMP} -DDLL=$<TARGET_FILE:durizer>
        -P ${CMAKE_CURRENT_LIST_DIR}/dll_thread_storage.cmake)
set_tests_properties(windows_dll_thread_storage PROPERTIES LABELS windows)

# The install tree as a packager takes it: stripped files with their debug information beside
# them, the version resource, the hardening flags; the installed mousediag.exe under Wine.
add_test(NAME windows_install_tree
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/embedding/install_tree_test.sh windows
        ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION} ${DURIZER_OBJDUMP}
        ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows_install_tree PROPERTIES LABELS windows TIMEOUT 300)

# The second process of the file-lock tests.
add_executable(durizer_lock_holder ${CMAKE_CURRENT_LIST_DIR}/lock_holder/lock_holder.cpp)
add_dependencies(durizer_windows_tests durizer_lock_holder)
target_compile_definitions(durizer_windows_tests PRIVATE
    DURIZER_LOCK_HOLDER_PATH="$<TARGET_FILE:durizer_lock_holder>")

# The host program of the Win32 host tests: the DLL loaded and driven by Win32 calls alone.
add_executable(durizer_win32_host ${CMAKE_CURRENT_LIST_DIR}/win32_host/win32_host.cpp)
target_include_directories(durizer_win32_host PRIVATE ${CMAKE_SOURCE_DIR}/include)
add_dependencies(durizer_windows_tests durizer_win32_host)
target_compile_definitions(durizer_windows_tests PRIVATE
    DURIZER_WIN32_HOST_PATH="$<TARGET_FILE:durizer_win32_host>")

# Debugger output as Wine shows it with its debugstr channel.
add_test(NAME windows_debugger_output
    COMMAND durizer_windows_tests --gtest_filter=DebugOutput.*)
set_tests_properties(windows_debugger_output PROPERTIES
    LABELS windows
    ENVIRONMENT "WINEDEBUG=-all,+debugstr"
    PASS_REGULAR_EXPRESSION "durizer direct debugger line.*durizer debugLog line 42")

# The registry answer with the WinPE key present: the key is added to the prefix, the test
# runs, the key is removed again. Nothing else may run meanwhile (it would see the key).
add_test(NAME windows_winpe_key
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/with_winpe_key.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
        $<TARGET_FILE:durizer_windows_tests> --gtest_filter=Registry.*)
set_tests_properties(windows_winpe_key PROPERTIES LABELS windows RUN_SERIAL TRUE)

# The USB walk with the prefix answering version 5.2 (winxp64) instead of Wine's default 6.1;
# the prefix is set back afterwards. Nothing else may run meanwhile (it would see 5.2).
add_test(NAME windows_usb_walk_winxp64
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/with_wine_version.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
        $<TARGET_FILE:durizer_windows_tests> --gtest_filter=UsbWalkUnderWine.*)
set_tests_properties(windows_usb_walk_winxp64 PROPERTIES LABELS windows RUN_SERIAL TRUE)

# Discovery end to end through mousediag.exe and the DLL: Wine has no pointing devices.
add_test(NAME windows_mousediag_id
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/mousediag_id.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
        $<TARGET_FILE:mousediag>)
set_tests_properties(windows_mousediag_id PROPERTIES LABELS windows)

# The pointer window's program for the Wine and Xvfb window tests that scripts/test-windows
# runs after ctest (tests/windows/pointer_window_wine.sh); it carries the DLL's bitmaps.
add_executable(durizer_pointer_probe ${CMAKE_CURRENT_LIST_DIR}/pointer_probe/pointer_probe.cpp
    ${CMAKE_SOURCE_DIR}/platform/windows/bitmaps.rc)
target_link_libraries(durizer_pointer_probe PRIVATE durizer_core)

# The same bytes from both builds; needs the Linux build (scripts/test passes its folder).
set(DURIZER_LINUX_BUILD "" CACHE PATH "Linux build tree to compare mousediag output with")
if(DURIZER_LINUX_BUILD)
    add_test(NAME windows_cross_platform_bytes
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/cross_platform.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:mousediag> ${DURIZER_LINUX_BUILD}/mousediag
            ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_CURRENT_BINARY_DIR}/cross_platform)
    set_tests_properties(windows_cross_platform_bytes PROPERTIES LABELS windows)

    # The same sessions through both builds, replies, events, logs and files compared
    # (tests/differential/differential.py lists what is masked and the intended differences).
    find_program(DURIZER_PYTHON NAMES python3 REQUIRED)
    add_test(NAME windows_differential
        COMMAND ${DURIZER_PYTHON} ${CMAKE_SOURCE_DIR}/tests/differential/differential.py
            --linux-host ${DURIZER_LINUX_BUILD}/durizer_session_host
            --linux-library ${DURIZER_LINUX_BUILD}/libdurizer.so
            --windows-host $<TARGET_FILE:durizer_session_host>
            --windows-library $<TARGET_FILE:durizer>
            --wine ${CMAKE_CROSSCOMPILING_EMULATOR} --source ${CMAKE_SOURCE_DIR}
            --work ${CMAKE_CURRENT_BINARY_DIR}/differential)
    set_tests_properties(windows_differential PROPERTIES LABELS windows TIMEOUT 600)
endif()
