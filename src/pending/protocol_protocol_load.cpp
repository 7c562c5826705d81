// Pending: the handler choice and the option tables of src/protocol/protocol.cpp
#include "protocol/protocol.h"
#include "config/model.h"
#include "config/tx.h"

// Picks the option table for the current model and looks up a protocol's power amplifier flag;
// loading, starting and stopping do nothing. DEVO gets its options only while the CYRF6936 has a
// port set, PPM gets them regardless, and other cases return NULL.
void PROTOCOL_Load(void) {}
void PROTOCOL_DeInit(void) {}
void PROTOCOL_Init(u8 force) { (void)force; }

const char **PROTOCOL_GetOptions(void)
{
    static const char *devo_opts[] = {"Telemetry", "On", "X350", "Off", NULL, NULL};
    static const char *ppm_opts[] = {"Center PW", "1000", "1800", "3276810", NULL,
        "Delta PW", "100", "700", "3276810", NULL, "Notch PW", "100", "500", "3276810", NULL,
        "Frame Size", "10000", "30000", "32768100", NULL, NULL};
    if (Model.protocol == PROTOCOL_DEVO && Transmitter.module_enable[MODULE_CYRF6936].port)
        return devo_opts;
    if (Model.protocol == PROTOCOL_PPM)
        return ppm_opts;
    return NULL;
}

unsigned PROTOCOL_HasPowerAmp(unsigned proto)
{
    unsigned m = PROTOCOL_GetModule(proto);
    // MODULE_NONE is ruled out before its value can be used as a shift count.
    return m != MODULE_NONE && (Transmitter.module_poweramp & (1u << m)) != 0;
}
