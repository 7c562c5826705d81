// Pending: src/config/tx.cpp
#include <string.h>
#include "config/tx.h"
#include "target.h"

// Defines the global Transmitter settings. Loading clears the whole record first and then sets the
// non-zero defaults, which a later clear would wipe.
struct Transmitter Transmitter;
void CONFIG_LoadTx(void)
{
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.current_model = 1;
    Transmitter.mode = 2;
    Transmitter.splash_delay = 35;
    Transmitter.volume = 10;
    MCU_InitModules();
}
void CONFIG_SaveTxIfNeeded(void) {}
