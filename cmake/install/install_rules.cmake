# cmake --install: the library with its soname and development link, the public header,
# mousediag with its manual page and bash completion, a pkg-config file and a CMake package (durizer::durizer).
include(CMakePackageConfigHelpers)

install(TARGETS durizer EXPORT durizerTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/durizer/durizer.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/durizer)
if(TARGET mousediag)
    install(TARGETS mousediag RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/mousediag.1)
    install(FILES ${CMAKE_SOURCE_DIR}/docs/mousediag.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/scripts/completion/mousediag)
    install(FILES ${CMAKE_SOURCE_DIR}/scripts/completion/mousediag
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
