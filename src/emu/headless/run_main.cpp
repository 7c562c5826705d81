// kestrelix-run: runs the firmware on the headless board in virtual time from a script.
#include <stdio.h>
#include <string.h>
#include "emu/headless/runner.h"

// Takes a script and a root directory from the command line and passes them to RUNNER_RunFile,
// whose result becomes the exit status.
static int usage(void)
{
    fprintf(stderr, "usage: kestrelix-run [--root DIR] SCRIPT   (SCRIPT a file, or - for standard input)\n");
    return 1;
}

int main(int argc, char **argv)
{
    const char *root = ".";
    const char *script = NULL;
    for (int i = 1; i < argc; i++) {
        // Asking for help exits with 0, one less than usage() returns; a second script name exits
        // with 1.
        if (strcmp(argv[i], "--root") == 0 && i + 1 < argc)
            root = argv[++i];
        else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)
            return usage() - 1;
        else if (!script)
            script = argv[i];
        else
            return usage();
    }
    if (!script)
        return usage();
    return RUNNER_RunFile(script, root, stdout, stderr);
}
