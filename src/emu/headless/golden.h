// Golden screens: the screen memory checked against a 1:1 PNG, for the tests and kestrelix-run's
// expect-shot alike. KESTRELIX_UPDATE_GOLDEN switches every check into an update run.
#pragma once
#include <stddef.h>

enum GoldenResult {
    GOLDEN_SAME,        // the screen equals the image
    GOLDEN_DIFFERENT,   // it differs; the actual screen was written to NAME.actual.png beside it
    GOLDEN_UPDATED,     // update run: the differing (or missing) image was rewritten
    GOLDEN_ERROR,       // the image could not be read (check) or written (update)
};

// Returns 1 when KESTRELIX_UPDATE_GOLDEN asks for an update run (any value but empty, "0", "no",
// "off" or "false"), else 0.
int HEADLESS_GoldenUpdateRun(void);

// Checks the screen against the PNG at path (an update run rewrites it only when it differs).
// Returns the result; for all but GOLDEN_SAME writes a one-line report into msg: the path, the
// number of changed pixels and their bounding box. Anything but GOLDEN_SAME counts as a failure.
enum GoldenResult HEADLESS_CheckGolden(const char *path, char *msg, size_t size);
