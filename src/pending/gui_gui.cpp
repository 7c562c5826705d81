// Pending: src/gui/gui.cpp
#include "gui/gui.h"

void GUI_HandleButtons(u8 enable) { (void)enable; }
void GUI_DrawScreen(void) {}
void GUI_RefreshScreen(void) {}
