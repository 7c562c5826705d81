// Pending: src/protocol/protocol.cpp
#include "protocol/protocol.h"

void PROTOCOL_InitModules(void) {}
void PROTOCOL_CheckDialogs(void) {}
// Placeholder until the manager exists: no protocol ever waits for the safety check.
u8 PROTOCOL_WaitingForSafe(void) { return 0; }
