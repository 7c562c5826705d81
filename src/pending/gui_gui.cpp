// Pending: src/gui/gui.cpp
#include "gui/gui.h"

// Empty GUI entry points: input is ignored and nothing is drawn.
void GUI_HandleButtons(u8 enable) { (void)enable; }
void GUI_DrawScreen(void) {}
void GUI_RefreshScreen(void) {}
void GUI_HandleInput(int source, s16 value) { (void)source; (void)value; }
