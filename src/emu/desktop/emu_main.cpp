// kestrelix-emu: the firmware on the desktop board. Start it from the directory that holds filesystem/.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "main.h"

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            printf("usage: kestrelix-emu   (run from the directory that holds filesystem/vezi7v)\n");
            return 0;
        }
    }
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        fprintf(stderr, "kestrelix-emu: no display (DISPLAY is not set); the emulator needs a desktop session\n");
        return 2;
    }
    return FIRMWARE_Main();
}
