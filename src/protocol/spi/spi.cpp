// The chip-select hooks shared by the radio chip drivers.
#include "target.h"
#include "config/tx.h"
#include "protocol/spi/spi.h"

const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST] = {
    "100uW", "300uW", "1mW", "3mW", "10mW", "30mW", "100mW", "150mW"};

// A module behind the multi-module switch needs a moment after its select line changes.
static void settle(int module)
{
    if (Transmitter.module_enable[MULTIMOD].port == 0 || module < 0 || module >= MULTIMOD ||
        Transmitter.module_enable[module].port != 0xFFFFFFFF)
        return;
    for (volatile int i = 0; i < 20; i++) {
    }
}

void PROTO_CS_LO(int module)
{
    PROTOSPI_Select(module);
    settle(module);
}

void PROTO_CS_HI(int module)
{
    settle(module);
    PROTOSPI_Deselect(module);
}
