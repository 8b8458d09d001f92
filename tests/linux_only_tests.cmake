# Test sources of the Linux backends, left out of the Windows build: the X11 pointer window,
# the sysfs trees of tests/fixtures, sched affinity and POSIX locks (tests/windows has the Win32
# counterparts). Paths are relative to tests/.
set(DURIZER_LINUX_ONLY_TESTS
    base/cpu_placement_test.cpp
    base/platform_test.cpp
    pointer/pointer_test_test.cpp
    pointer/pointer_window_x11_test.cpp
    pointer/x11_text_test.cpp
    mouse/pointing_devices_test.cpp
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

# Cases of portable programs that read the sysfs fixture trees through the Linux backends (or
# the namespace and queries that backend answers; Windows asks its management service), by
# program: disabled (and labelled linux-only) in the Windows build's ctest.
set(DURIZER_LINUX_ONLY_CASES
    "durizer_mouse_tests:^WmiClass\\.(WithoutConnectionQueryReturnsOne|OtherQueriesFail|NamespaceAndQueryIgnoreCase|PropertiesOfPs2Mouse|ManufacturerOfUsbMiceAndMissingRate|TwoConnectionsOneAfterTheOther)$"
    "durizer_mouse_tests:^MouseComponent\\.(IdentifiesTheDevicesOfEachTree|SecondIdNumbersFromZeroAgain|IdReplyOfPs2Mouse|OffLineEveryDeviceOffersThePointerTest|DebugDumpOfEachDevice|TextsComeFromSdlThenDurizer)$"
    "durizer_mouse_tests:^MouseStream\\.StateFileKeepsIdentifiedDevices$"
    "durizer_pointer_tests:^UsbMouseScan\\.AttributesThatAreNoFilesAreUnreadable$"
    "durizer_pointer_tests:^Trees/UsbFixtureTree\\."
    "durizer_host_tests:^Mousediag\\.(QuestionsAreShownAndAnswered|RunOnlineHintsAtTheEnvironmentSwitch)$"
    "durizer_host_tests:^ErrorMapFallback\\.FailedRunTakesTheCodeOfTheClassAndTestOrTheirFallbacks$"
    "durizer_host_tests:^(StateCommand\\.ShowsTheDevicesAndTestsAsIdDoes|ListCommand\\.PrintsAnAlignedBlockPerDevice|ExitStatus\\.FollowsEveryReply|Hints\\.SayWhatToDoAboutTheFailure|RunProgress\\.ShowsEachTryAsItStarts)$"
    # Expects the Linux library's name and the loader's message for it.
    "durizer_host_tests:^(VersionOption\\.NamesTheProgramAndTheLoadedLibrary|Hints\\.LibraryThatCannotBeLoadedGivesTheReasonAndTheOption)$"
    "durizer_reentry_tests:^MouseReentry\\.IdFromACallbackOfAMouseCommand$"
    # Reads the ELF dynamic symbol table with nm; windows_dll_surface checks the DLL's exports.
    "durizer_exports_tests:^Exports\\.DynamicSymbolTableHoldsExactlyTheCInterface$"
    "durizer_mouse_tests:^MouseComponent\\.DebugDumpNamesTheKindOfEachLaptopDevice$"
    # Symbolic links (a privilege on Windows; the Windows save replaces the path itself).
    "durizer_persist_tests:^StateFile\\.SymbolicLinkAtThePathIsKept$"
    # Checked with the Linux program xmllint.
    "durizer_exports_tests:^WellFormedReplies\\."
    # A full disk made with the process's file size limit, which Windows does not have.
    "durizer_exports_tests:^FailureFile\\.FileThatCouldNotBeWrittenIsRemoved$"
    "durizer_persist_tests:^StateFile\\.FailedSaveKeepsThePreviousFile$"
    # File rights that hold against the user running the tests (chmod 0 and dropping root).
    "durizer_exports_tests:^StateFile\\.FileThatCannotBeReadIsLeftAlone(UnderAnyNameAndAfterLaterInitializes)?$"
)
