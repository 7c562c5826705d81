// kestrelix-emu: the firmware on the desktop board. Start it from the directory that holds filesystem/.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "main.h"
#include "emu/desktop/desktop.h"
#include "emu/desktop/record.h"

// Goes to stdout with status 0 when asked for, and to stderr with status 2 after an option error.
static const char usage[] =
    "usage: kestrelix-emu [--zoom N] [--record FILE]   (run from the directory that holds filesystem/vezi7v)\n"
    "  --zoom N       enlarges the screen N times, 1 to 6 (default 2)\n"
    "  --record FILE  writes the session (keys, joystick moves and the waits between) as a kestrelix-run script\n";

// Options apply left to right: the zoom at once, the record name only after the whole line has
// parsed, so a bad option later on opens no recording.
int main(int argc, char **argv)
{
    const char *record = NULL;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(usage, stdout);
            return 0;
        } else if (strcmp(argv[i], "--zoom") == 0 && i + 1 < argc) {
            char *end;
            // Stepping i here makes argv[i] the value from now on, in the checks and the message
            // alike.
            long z = strtol(argv[++i], &end, 10);
            // "3x" stops at the x and an empty value converts nothing, so both are refused; a
            // number too large for long saturates and fails the range test.
            if (*end || end == argv[i] || z < 1 || z > DESKTOP_MAX_ZOOM) {
                fprintf(stderr, "kestrelix-emu: --zoom takes a number from 1 to %d, not '%s'\n", DESKTOP_MAX_ZOOM,
                        argv[i]);
                return 2;
            }
            DESKTOP_SetZoom((int)z);
        } else if (strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "--record --zoom" names a file
            // "--zoom"; a repeated option replaces the earlier name.
            record = argv[++i];
        } else if (strcmp(argv[i], "--zoom") == 0 || strcmp(argv[i], "--record") == 0) {
            // Reached only when the option is the last argument.
            fprintf(stderr, "kestrelix-emu: %s needs a value\n%s", argv[i], usage);
            return 2;
        } else {
            fprintf(stderr, "kestrelix-emu: unknown option '%s'\n%s", argv[i], usage);
            return 2;
        }
    }
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        fprintf(stderr, "kestrelix-emu: no display (DISPLAY is not set); the emulator needs a desktop session\n");
        return 2;
    }
    // Opened here, before the firmware enters its file-system root, so the name is the user's.
    if (record && !RECORD_Open(record)) {
        fprintf(stderr, "kestrelix-emu: cannot write '%s': %s\n", record, strerror(errno));
        return 2;
    }
    return FIRMWARE_Main();
}
