// Data logger writing "datalog.bin".
#pragma once
#include "common.h"

void DATALOG_Init(void);                // opens the log file
void DATALOG_Update(void);              // records a sample when due (every 100 ms)
const char *DATALOG_Source(char *str, unsigned idx);    // name of loggable value 0..83; "" beyond
