# Test sources of the Linux backends, left out of the Windows build: the X11 pointer window,
# the sysfs trees of tests/fixtures, sched affinity and POSIX locks (tests/windows has the Win32
# counterparts). Paths are relative to tests/. Besides these, every file named *_linux_test.cpp
# is left out: the cases of a folder that need the Linux backends, beside its portable ones.
set(DURIZER_LINUX_ONLY_TESTS
    pointer/pointer_check_test.cpp
    pointer/pointer_window_x11_test.cpp
    pointer/x11_text_test.cpp
    support/pointer_display.cpp
    support/xtest_script.cpp
)

# End to end over the Linux backends: every case drives the sysfs fixture trees or the X11
# pointer window on Xvfb, which the Windows build does not have.
list(APPEND DURIZER_LINUX_ONLY_TESTS
    e2e/catalog_flag_test.cpp
    e2e/e2e_display.cpp
    e2e/e2e_host.cpp
    e2e/mousediag_e2e_test.cpp
    e2e/mousediag_id_test.cpp
    e2e/pointer_run_test.cpp
    e2e/recorded_session_test.cpp
    e2e/fault_checks_e2e_test.cpp
    e2e/stage_user.cpp
    e2e/run_of_unknown_device_or_test_test.cpp
    e2e/source_check_e2e_test.cpp
    e2e/state_file_e2e_test.cpp
    e2e/usb_check_test.cpp
    e2e/window_texts_test.cpp
    reentry/export_reentry_test.cpp
)

# File rights as another user, pipes and devices at a file's path: POSIX only.
list(APPEND DURIZER_LINUX_ONLY_TESTS
    exports/special_files_test.cpp
)
