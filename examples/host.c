/*
 * A minimal diagnostics host: starts the component, prints its events, answers its questions,
 * lists the machine's pointing devices and frees every reply.
 *
 *   cc host.c $(pkg-config --cflags --libs durizer) -o host && ./host
 *
 * Discovery reads sysfs under DURIZER_SYSFS_ROOT (default /sys), so a saved tree can stand in
 * for the machine: DURIZER_SYSFS_ROOT=tests/fixtures/sysfs-ps2 ./host
 */
#include <stdio.h>
#include <string.h>

#include <durizer/durizer.h>

/* Events arrive on the thread that sent the command. A diagPrompt waits for the reply: the
 * answer is an <answer value="N"/> text in the library's heap, which takes it over. */
static char* on_event(const char* event_xml) {
    static const char answer[] = "<answer value=\"0\"/>";
    char* reply;

    printf("event: %s", event_xml);
    if (strncmp(event_xml, "<diagPrompt", 11) != 0) {
        return NULL;
    }
    reply = MdaAlloc(sizeof answer);
    if (reply != NULL) {
        memcpy(reply, answer, sizeof answer);
    }
    return reply;
}

/* Sends one command, prints the reply and gives the reply back. */
static void send_command(const char* command_xml) {
    const char* reply = ExecuteXMLCommand(command_xml);
    printf("reply to %s:\n%s", command_xml, reply != NULL ? reply : "(no memory)\n");
    FreeLastExecuteXMLCommandResult();
}

int main(void) {
    Initialize("<config component=\"durizer.so\"/>");
    if (!IsInitialized()) {
        fprintf(stderr, "host: the component did not start\n");
        return 1;
    }
    printf("callback: %s", SetCallback(on_event));
    FreeLastSetCallbackResult();

    send_command("<catalog component=\"durizer.so\"/>");
    send_command("<id component=\"durizer.so\"/>");

    Uninitialize(NULL);
    return 0;
}
