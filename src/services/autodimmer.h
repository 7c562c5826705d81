// Backlight dimmer.
#pragma once
#include "common.h"

void AUTODIMMER_Init(void);             // starts the inactivity watch
void AUTODIMMER_Update(void);           // dims or restores the backlight (every 100 ms)
void AUTODIMMER_Check(void);            // reports user activity (every new button press); restores a dimmed backlight
