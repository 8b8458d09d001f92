/*
 * durizer: the mouse test component of a diagnostics suite.
 *
 * The whole C interface of libdurizer.so (Linux) and durizer.dll (Windows). A host loads the
 * library, starts it with Initialize, registers an event callback with SetCallback and sends XML
 * command texts with ExecuteXMLCommand; docs/protocol.md describes the commands, replies, events
 * and files. Usable from C99 and C++.
 *
 * Memory: every reply (ExecuteXMLCommand, SetCallback) is a NUL-terminated buffer that belongs
 * to the host until it calls the matching FreeLast... function, which releases the calling
 * thread's newest unreleased reply of that kind (last in, first out). A callback's reply text
 * becomes the library's: allocate it with MdaAlloc (the library releases it with MdaFree), or
 * return NULL.
 *
 * Threads: any thread may call any function; commands from several threads are serialized, and
 * cancelTest is answered at once while another thread runs a test. Events are delivered on the
 * thread that runs the command. From inside the event callback a host may call ExecuteXMLCommand
 * (for example cancelTest), the FreeLast... functions, MdaAlloc and MdaFree; Initialize and
 * Uninitialize are refused there. Release the reply of a command sent from the callback inside
 * the callback, after reading it: FreeLastExecuteXMLCommandResult there releases exactly that
 * reply.
 *
 * Initialize and Uninitialize wait until no command is in progress, and a command is in progress
 * until its callback returns: a callback that waits for a thread which calls Initialize or
 * Uninitialize waits forever. Return from the callback instead (sending cancelTest first to end
 * a running test early) and call Uninitialize after the command's reply; docs/protocol.md
 * ("Stopping the component") shows how.
 *
 * Text: every text is NUL-terminated UTF-8, passed through unconverted. Events and replies end
 * with a line feed, except the getDiagVersion reply ("<diagVersion>...</diagVersion>", no line
 * end) and the empty replies of deviceAction, diagRunBegin and diagRunEnd.
 *
 * Environment: KESTRIX_CD and VORPEL are read at every call that needs them (each id, each dvm
 * query), not once at Initialize, from the process's environment (on Windows as
 * SetEnvironmentVariable leaves it). Dictionaries, error maps and diagconfig.xml are read from
 * the current directory.
 *
 * Loading: dlopen("libdurizer.so.9") finds a copy installed into a prefix outside the loader's
 * path only when the loader is told: LD_LIBRARY_PATH=PREFIX/lib, or PREFIX/lib in
 * /etc/ld.so.conf.d/ and ldconfig. From Python's ctypes, declare ExecuteXMLCommand, SetCallback
 * and MdaAlloc to return c_void_p (the default int cuts a pointer in half) and the callback as
 * CFUNCTYPE(c_void_p, c_char_p); docs/protocol.md has the details.
 */
#ifndef DURIZER_DURIZER_H
#define DURIZER_DURIZER_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(DURIZER_BUILDING_LIBRARY)
#define DURIZER_API __declspec(dllexport)
#else
#define DURIZER_API __declspec(dllimport)
#endif
#define DURIZER_CALL __cdecl
#else
#if defined(DURIZER_BUILDING_LIBRARY)
#define DURIZER_API __attribute__((visibility("default")))
#else
#define DURIZER_API
#endif
#define DURIZER_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The host's event callback: gets an event's XML text, returns NULL or a reply text allocated
 * with MdaAlloc (the answer to a diagPrompt). */
typedef char*(DURIZER_CALL* DurizerEventCallback)(const char* eventXml);
/* Returns the host's data repository object; stored, never called by this component. */
typedef void*(DURIZER_CALL* DurizerDataRepositoryProvider)(void);

/* Starts the translator for a language code ("de"); NULL does nothing. Call it before
 * Initialize, which loads the component's own dictionaries through it. */
DURIZER_API void DURIZER_CALL InitializeTCTranslator(const char* languageCode);
/* Creates the component, or restores it from the state file that the configuration text
 * names: <config component="durizer.so" persistentFilename="FILE" debugEnabled="1"/>. */
DURIZER_API void DURIZER_CALL Initialize(const char* configXml);
/* Saves the component to the state file the configuration names (NULL: no save) and destroys
 * it. */
DURIZER_API void DURIZER_CALL Uninitialize(const char* configXml);
/* Whether a component exists. `bool` is one byte, true (1) or false (0). */
DURIZER_API bool DURIZER_CALL IsInitialized(void);

/* Runs one command; the reply is the host's until FreeLastExecuteXMLCommandResult. NULL only
 * when memory is exhausted. */
DURIZER_API char* DURIZER_CALL ExecuteXMLCommand(const char* commandXml);
DURIZER_API void DURIZER_CALL FreeLastExecuteXMLCommandResult(void);
/* Registers the event callback (NULL unregisters); the reply is the host's until
 * FreeLastSetCallbackResult. */
DURIZER_API char* DURIZER_CALL SetCallback(DurizerEventCallback callback);
DURIZER_API void DURIZER_CALL FreeLastSetCallbackResult(void);
DURIZER_API void DURIZER_CALL SetDataRepositoryProvider(DurizerDataRepositoryProvider provider);

/* The heap that the library and the host share: MdaAlloc answers NULL when it is exhausted;
 * MdaFree never fails. */
DURIZER_API void* DURIZER_CALL MdaAlloc(uint64_t size);
DURIZER_API void DURIZER_CALL MdaFree(void* pointer);

/* The run environment; each answers 0 or 1 and never fails. */
DURIZER_API int32_t DURIZER_CALL dvmIsVorpel(void);        /* VORPEL is set */
DURIZER_API int32_t DURIZER_CALL dvmIsDiagsCD(void);       /* KESTRIX_CD is set: the boot CD */
DURIZER_API int32_t DURIZER_CALL dvmIsFactory(void);       /* diagconfig.xml has <factory> */
DURIZER_API int32_t DURIZER_CALL dvmIsBrisane(void);       /* diagconfig.xml has <brisane> */
DURIZER_API int32_t DURIZER_CALL dvmIsOnline(void);        /* neither vorpel nor boot CD */
DURIZER_API int32_t DURIZER_CALL dvmIsSurveyOnly(void);    /* mode/@surveyOnly for this one */
DURIZER_API int32_t DURIZER_CALL dvmUseHealthDriver(void); /* vm/@healthDriver is not "0" */
DURIZER_API int32_t DURIZER_CALL dvmIsWinPE(void);         /* a Windows preinstallation system */

#ifdef __cplusplus
}

#include <string>

/* Writes the failure version file in the factory on the boot CD. The string is the C++ standard
 * library's of the toolchain that built the library (libstdc++ with GCC and mingw-w64): only a
 * host built with the same toolchain can pass one. The library only reads it. */
extern "C" DURIZER_API void DURIZER_CALL CreateTestComponentFailureLogFile(std::string& name);
#endif

#endif
