# mousediag drives the component only through dlopen; its `xml` subcommand and its reading of
# replies and events use the XML layer, which it takes from the static core (only the objects
# it needs are linked). mousediag is defined after these parts are included, hence the deferral.
function(durizer_link_host_xml)
    if(TARGET mousediag)
        target_link_libraries(mousediag PRIVATE durizer_core)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL durizer_link_host_xml)
