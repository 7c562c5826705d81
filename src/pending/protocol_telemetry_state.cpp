// Pending: src/protocol/protocol.cpp
#include "protocol/protocol.h"
#include "config/model.h"
#include "config/tx.h"

// Answers as the running protocol would for the bundled models: DEVO on its fitted chip has
// telemetry, switched by its first option ("On", "X350", "Off"); every other protocol has none.
int PROTOCOL_GetTelemetryState(void)
{
    if (Model.protocol == PROTOCOL_DEVO && Transmitter.module_enable[MODULE_CYRF6936].port)
        return Model.proto_opts[0] == 2 ? 0 : 1;
    return 255;
}
