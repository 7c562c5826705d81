// The script runner behind kestrelix-run and HEADLESS_Run.
#pragma once

void RUNNER_Step(void);         // runs due script commands, then advances virtual time by 1 ms
void RUNNER_Finish(int status); // ends a running script with the status (returns only when none runs)
