// The standard (simplified) mixer mode and the protocol channel order.
#pragma once
#include "common.h"

void STDMIXER_Preset(void);                     // sets up standard mode after a load; nothing in advanced mode
void STDMIXER_SetChannelOrderByProtocol(void);  // moves the standard functions to the protocol's channels
// Moves the settings of channels 1..5 from the order old to the protocol's order; nothing if either is NULL.
void RemapChannelsForProtocol(const u8 *old);
