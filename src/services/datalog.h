// Data logger writing "datalog.bin".
#pragma once
#include "common.h"

void DATALOG_Init(void);                // opens the log file
void DATALOG_Update(void);              // records a sample when due (every 100 ms)
