// The standard (simplified) mixer mode and the protocol channel order.
#pragma once
#include "common.h"

// Which channel plays which function in the standard mode. Channel fields hold an output index
// 0..25; switch fields a source byte (the position 0 source of the switch).
struct StdChannels {
    u8 aile;            // aileron as the standard pages edit it (Virt1)
    u8 elev;            // elevator (Virt2)
    u8 throttle;        // throttle channel, where the protocol wants THR (0..2)
    u8 rudd;            // rudder (Ch4)
    u8 pitch;           // collective pitch (Virt3)
    u8 gear;            // gear / gyro (Ch5)
    u8 aux2;            // second auxiliary (Ch7)
    u8 actual_aile;     // output channel where the protocol wants aileron
    u8 actual_elev;     // output channel where the protocol wants elevator
    u8 curve_sw;        // selects the throttle and pitch curves
    u8 hold_sw;         // throttle hold
    u8 gyro_sw;         // selects the gyro gain (gear and aux2)
    u8 aile_dr_sw;      // aileron dual rate
    u8 elev_dr_sw;      // elevator dual rate
    u8 rudd_dr_sw;      // rudder dual rate
};
extern struct StdChannels mapped_std_channels;

const char *STDMIXER_ModeName(unsigned mode);   // "Standard" for 1, "Advanced" otherwise
void STDMIXER_Preset(void);                     // sets up standard mode after a load; nothing in advanced mode
void STDMIXER_SetChannelOrderByProtocol(void);  // moves the standard functions to the protocol's channels
void STDMIXER_InitSwitches(void);               // reads the function switches back from the model's mixers
void STDMIXER_SaveSwitches(void);               // rebuilds each function's mixers from its switch
// Returns the channel order the standard mode uses for the model's protocol (EATRG when it has none).
const u8 *STDMIXER_ChannelOrder(void);
// Moves the settings of channels 1..5 from the order old to the protocol's order; nothing if either is NULL.
void RemapChannelsForProtocol(const u8 *old);
