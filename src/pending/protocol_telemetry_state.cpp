// Pending: src/protocol/protocol.cpp
#include "protocol/protocol.h"

int PROTOCOL_GetTelemetryState(void) { return 255; }
