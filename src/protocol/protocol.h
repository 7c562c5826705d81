// The protocol manager.
#pragma once
#include "common.h"

void PROTOCOL_InitModules(void);        // probes the radio modules and starts the selected protocol
void PROTOCOL_CheckDialogs(void);       // raises protocol dialogs (every 100 ms)
