// Pending: src/mixer/mixer_standard.cpp and src/mixer/remap_channels.cpp
#include "mixer/mixer_standard.h"

// Empty entry points: no mixer preset, channel order or remapping is applied.
void STDMIXER_Preset(void) {}
void STDMIXER_SetChannelOrderByProtocol(void) {}
void RemapChannelsForProtocol(const u8 *old) { (void)old; }
