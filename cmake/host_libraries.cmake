# mousediag reads its command line with CLI11 and writes JSON with nlohmann-json: header-only
# Debian packages (libcli11-dev, nlohmann-json3-dev), taken by the Windows build too.
add_library(durizer_host_libraries INTERFACE)
if(WIN32)
    # mingw does not search the build machine's /usr/include, whose C headers are not its own;
    # a folder of the build tree gives it exactly these two header trees.
    find_path(DURIZER_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_path(DURIZER_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT DURIZER_CLI11_INCLUDE OR NOT DURIZER_JSON_INCLUDE)
        message(FATAL_ERROR "mousediag needs CLI11 and nlohmann-json "
                            "(Debian: libcli11-dev nlohmann-json3-dev)")
    endif()
    set(DURIZER_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
    file(MAKE_DIRECTORY ${DURIZER_HOST_HEADERS})
    file(CREATE_LINK ${DURIZER_CLI11_INCLUDE}/CLI ${DURIZER_HOST_HEADERS}/CLI SYMBOLIC)
    file(CREATE_LINK ${DURIZER_JSON_INCLUDE}/nlohmann ${DURIZER_HOST_HEADERS}/nlohmann SYMBOLIC)
    target_include_directories(durizer_host_libraries SYSTEM INTERFACE ${DURIZER_HOST_HEADERS})
else()
    find_package(CLI11 2 CONFIG REQUIRED)
    find_package(nlohmann_json 3 REQUIRED)
    target_link_libraries(durizer_host_libraries INTERFACE CLI11::CLI11
                                                           nlohmann_json::nlohmann_json)
endif()
