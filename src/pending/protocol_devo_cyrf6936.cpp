// Pending: src/protocol/devo_cyrf6936.cpp. The answers of DEVO_Cmds that the pages and the model
// file need (options, channel counts, ID, telemetry kind); starting it sends nothing yet.
#include "protocol/interface.h"
#include "target.h"
#include "config/model.h"
#include "services/telemetry.h"

static const char *devo_opts[] = {"Telemetry", "On", "X350", "Off", NULL, NULL};

intptr_t DEVO_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND:
    case PROTO_CMD_DEINIT: CLOCK_StopTimer(); return 0;
    case PROTO_CMD_AUTOBIND_ENABLED: return Model.fixed_id == 0;
    case PROTO_CMD_NUM_CHANNELS: return 12;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 8;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)devo_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return Model.proto_opts[0] == 2 ? 0 : 1;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_DEVO;
    default: return 0;
    }
}
