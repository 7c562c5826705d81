// GUI toolkit: screen objects, drawing and button navigation.
#pragma once
#include "common.h"

void GUI_HandleButtons(u8 enable);      // registers (1) or removes (0) the navigation button handler
void GUI_DrawScreen(void);              // draws every object
void GUI_RefreshScreen(void);           // redraws dirty objects, then shows the screen
void GUI_HandleInput(int source, s16 value); // hands a moved input to the selected value field, if it follows inputs
