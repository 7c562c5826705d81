// The script runner behind kestrelix-run and HEADLESS_Run.
#pragma once

int RUNNER_Step(void);          // runs due script commands, then advances 1 ms; returns 1 if any ran
void RUNNER_Finish(int status); // ends a running script with the status (returns only when none runs)
