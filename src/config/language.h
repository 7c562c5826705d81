// The language setting: stored in the transmitter settings; no translation is loaded in this build,
// so every text is shown and written as compiled.
#pragma once
#include "common.h"

void CONFIG_ReadLang(u8 idx);           // selects language idx: nothing to load in this build
void CONFIG_EnableLanguage(int on);     // turns translation on (1) or off (0) around file writes: nothing here
