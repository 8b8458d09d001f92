/* The public header as a C99 host sees it: every export with exactly these types. Compiled
 * with -std=c99 -pedantic -Werror, so a type that disagrees is an error. */
#include <durizer/durizer.h>

typedef char* (*HostCallback)(const char*);
typedef void* (*HostProvider)(void);

void (*initialize)(const char*) = Initialize;
void (*initialize_translator)(const char*) = InitializeTCTranslator;
void (*uninitialize)(const char*) = Uninitialize;
bool (*is_initialized)(void) = IsInitialized;
char* (*execute)(const char*) = ExecuteXMLCommand;
void (*free_last_command_result)(void) = FreeLastExecuteXMLCommandResult;
char* (*set_callback)(HostCallback) = SetCallback;
void (*free_last_callback_result)(void) = FreeLastSetCallbackResult;
void (*set_provider)(HostProvider) = SetDataRepositoryProvider;
void* (*alloc)(uint64_t) = MdaAlloc;
void (*release)(void*) = MdaFree;
int32_t (*queries[])(void) = {dvmIsVorpel, dvmIsDiagsCD,    dvmIsFactory,       dvmIsBrisane,
                              dvmIsOnline, dvmIsSurveyOnly, dvmUseHealthDriver, dvmIsWinPE};

/* IsInitialized answers one byte. */
typedef char bool_is_one_byte[sizeof(bool) == 1 ? 1 : -1];
