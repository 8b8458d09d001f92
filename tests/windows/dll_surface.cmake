# Checks durizer.dll's export and import lists with objdump and prints both:
#   cmake -DOBJDUMP=... -DDLL=... -DEXPORTS_MAP=... -P dll_surface.cmake
# Exports: exactly the names of exports.map, undecorated. Imports: Windows system DLLs only.
set(system_dlls ADVAPI32 KERNEL32 msvcrt ole32 oleaut32 USER32 GDI32 SETUPAPI)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump -p ${DLL} failed")
endif()

file(READ ${EXPORTS_MAP} map)
string(REGEX MATCH "global:([^}]*)local:" section "${map}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" expected "${CMAKE_MATCH_1}")
list(SORT expected)

# Name pointer table lines: "	[   3] FreeLastSetCallbackResult" (the address table's
# lines start "+base[" instead of a name).
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" rows "${dump}")
set(exported "")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\n\t\\[ *[0-9]+\\] " "" name "${row}")
    if(NOT name MATCHES "^\\+base")
        list(APPEND exported "${name}")
    endif()
endforeach()
list(SORT exported)

string(REGEX MATCHALL "DLL Name: [^\n]+" dll_rows "${dump}")
set(imported "")
foreach(row IN LISTS dll_rows)
    string(REGEX REPLACE "DLL Name: " "" name "${row}")
    list(APPEND imported "${name}")
endforeach()

list(LENGTH exported export_count)
list(JOIN exported "\n  " export_text)
list(JOIN imported "\n  " import_text)
message("durizer.dll exports (${export_count}):\n  ${export_text}")
message("durizer.dll imports:\n  ${import_text}")

if(NOT exported STREQUAL expected)
    list(JOIN expected " " expected_text)
    message(SEND_ERROR "exports differ from ${EXPORTS_MAP}: expected ${expected_text}")
endif()
foreach(name IN LISTS imported)
    string(REGEX REPLACE "\\.[dD][lL][lL]$" "" stem "${name}")
    set(known FALSE)
    foreach(system IN LISTS system_dlls)
        string(TOLOWER "${system}" a)
        string(TOLOWER "${stem}" b)
        if(a STREQUAL b)
            set(known TRUE)
        endif()
    endforeach()
    if(NOT known)
        message(SEND_ERROR "imports ${name}, which is no Windows system DLL")
    endif()
endforeach()
