# Test sources of the Linux backends, left out of the Windows build: the X11 pointer window and
# the sysfs trees of tests/fixtures. Paths are relative to tests/.
set(DURIZER_LINUX_ONLY_TESTS
    pointer/pointer_window_x11_test.cpp
    mouse/pointing_devices_test.cpp
    support/pointer_display.cpp
)
