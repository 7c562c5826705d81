// What every radio chip driver shares: the transceiver modes, the names of the transmit power
// levels, and the chip-select hooks that frame each bus transfer with the chip's module number
// (0 CYRF6936, 1 A7105, 2 CC2500, 3 nRF24L01).
#pragma once
#include "common.h"
#include "config/model.h"

// The argument of every ..._SetTxRxMode.
enum { RF_MODE_IDLE = 0, RF_MODE_TX = 1, RF_MODE_RX = 2 };

// Transmit power levels 0-7 (Model.tx_power, TXPOWER_100uW ... TXPOWER_150mW); each driver maps a
// level to its chip's setting.
extern const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST];   // "100uW" ... "150mW"

// Module numbers of the chips (Transmitter.module_enable index).
enum { SPI_MODULE_CYRF6936 = 0, SPI_MODULE_A7105 = 1, SPI_MODULE_CC2500 = 2, SPI_MODULE_NRF24L01 = 3 };

void PROTO_CS_LO(int module);   // selects the module's chip before a transfer (settles behind the switch)
void PROTO_CS_HI(int module);   // releases the module's chip after a transfer (settles behind the switch)
