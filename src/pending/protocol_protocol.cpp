// Pending: src/protocol/protocol.cpp
#include "protocol/protocol.h"

void PROTOCOL_InitModules(void) {}
void PROTOCOL_CheckDialogs(void) {}
