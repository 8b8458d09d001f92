# Checks that durizer.dll holds no thread_local object with a destructor:
#   cmake -DOBJDUMP=... -DDLL=... -P dll_thread_storage.cmake
# With mingw-w64's emulated thread-local storage a thread's storage is freed before such
# destructors run, at the end of every host thread; the destructor then works on freed memory.
# They are registered through __cxa_thread_atexit, which is linked into the DLL only when one
# exists. The symbol table tells; a DLL without one cannot be checked.
execute_process(COMMAND ${OBJDUMP} -t ${DLL} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump -t ${DLL} failed")
endif()
if(NOT symbols MATCHES " DllMain")
    message(FATAL_ERROR "${DLL} has no symbol table to check")
endif()
if(symbols MATCHES "[ \t]__cxa_thread_atexit\n")
    message(SEND_ERROR "${DLL} links __cxa_thread_atexit: a thread_local object with a "
        "destructor is in the library (platform/thread_end.h says why and what to use)")
endif()
