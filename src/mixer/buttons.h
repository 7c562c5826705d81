// Buttons: press, long press and release events delivered to registered handlers.
#pragma once
#include "common.h"

void BUTTON_Handler(void);              // scans the buttons and delivers events (every main-loop pass)
