# cmake --install: the library with its soname and development link (on Windows the DLL, its
# import library and .def file), the public header, mousediag (on Linux with its manual page
# and bash completion), a pkg-config file, a CMake package (durizer::durizer) and the
# documentation a host author reads. Installed binaries are stripped; their debug information
# is kept beside them.
include(CMakePackageConfigHelpers)

# After the install of `target` into `destination`: its debug information moves to FILE.debug
# beside it, and the stripped file names that one in its .gnu_debuglink section (with its
# checksum), where gdb looks for it. `cmake --install --strip` strips without keeping it.
function(durizer_install_split_debug_info target destination strip_option)
    set(file "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "
        if(NOT CMAKE_INSTALL_DO_STRIP)
            set(file \"${file}\")
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"\${file}\"
                \"\${file}.debug\" COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" ${strip_option}
                \"--add-gnu-debuglink=\${file}.debug\" \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
            file(CHMOD \"\${file}.debug\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
            message(STATUS \"Stripped: \${file} (debug information: \${file}.debug)\")
            list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${file}.debug\")
        endif()")
endfunction()

install(TARGETS durizer EXPORT durizerTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/durizer/durizer.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/durizer)
if(WIN32)
    # The export list, from which other toolchains make an import library of their own.
    install(FILES ${DURIZER_EXPORTS_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR})
    durizer_install_split_debug_info(durizer ${CMAKE_INSTALL_BINDIR} --strip-all)
else()
    # A shared library keeps the symbols that relocations need.
    durizer_install_split_debug_info(durizer ${CMAKE_INSTALL_LIBDIR} --strip-unneeded)
endif()
if(TARGET mousediag)
    install(TARGETS mousediag RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    durizer_install_split_debug_info(mousediag ${CMAKE_INSTALL_BINDIR} --strip-all)
endif()
if(NOT WIN32)
    install(FILES ${CMAKE_SOURCE_DIR}/docs/mousediag.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_SOURCE_DIR}/scripts/completion/mousediag
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# The documentation keeps the source's layout, so that the README's links hold. The notes on
# working on the sources (docs/DEVELOPING.md) stay with the sources.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/NEWS.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/protocol.md ${CMAKE_SOURCE_DIR}/docs/pointer-window.png
              ${CMAKE_SOURCE_DIR}/docs/pointer-window-clicks.png
              ${CMAKE_SOURCE_DIR}/docs/pointer-window-wheel.png
              ${CMAKE_SOURCE_DIR}/docs/pointer-window-corners.png
              ${CMAKE_SOURCE_DIR}/docs/pointer-window-wine.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Relative to the file itself, so that the prefix given to cmake --install is the one it names.
file(RELATIVE_PATH DURIZER_PC_TO_PREFIX /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" DURIZER_PC_TO_PREFIX "${DURIZER_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/durizer.pc.in ${CMAKE_BINARY_DIR}/durizer.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/durizer.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(DURIZER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/durizer)
install(EXPORT durizerTargets NAMESPACE durizer:: DESTINATION ${DURIZER_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/durizerConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/durizerConfig.cmake
                              INSTALL_DESTINATION ${DURIZER_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/durizerConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/durizerConfig.cmake ${CMAKE_BINARY_DIR}/durizerConfigVersion.cmake
        DESTINATION ${DURIZER_CMAKE_DIR})
