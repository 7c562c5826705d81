// The script runner behind kestrelix-run and HEADLESS_Run.
#pragma once
#include <stdio.h>

int RUNNER_Step(void);          // runs due script commands, then advances 1 ms; returns 1 if any ran
void RUNNER_Finish(int status); // ends a running script with the status (returns only when none runs)
// Runs the script in file `path` (- for standard input) as HEADLESS_Run does; returns 1 with a
// message when it cannot be read (a directory, say).
int RUNNER_RunFile(const char *path, const char *root, FILE *out, FILE *err);
