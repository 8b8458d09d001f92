# durizer_version_resource(FILE TYPE DESCRIPTION OUT): writes the version resource of FILE
# (durizer.dll, mousediag.exe) from cmake/windows/version.rc.in, with the project's version;
# OUT names the generated .rc file.
function(durizer_version_resource file type description out)
    set(DURIZER_RC_FILE ${file})
    set(DURIZER_RC_FILE_TYPE ${type})
    set(DURIZER_RC_DESCRIPTION "${description}")
    get_filename_component(DURIZER_RC_NAME ${file} NAME_WE)
    set(rc ${CMAKE_BINARY_DIR}/generated/${DURIZER_RC_NAME}_version.rc)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/version.rc.in ${rc} @ONLY)
    set(${out} ${rc} PARENT_SCOPE)
endfunction()
