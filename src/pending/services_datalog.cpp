// Pending: src/services/datalog.cpp
#include "services/datalog.h"

// Empty data log entry points: starting and updating record nothing.
void DATALOG_Init(void) {}
void DATALOG_Update(void) {}
