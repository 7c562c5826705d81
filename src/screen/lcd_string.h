// Fonts and text.
#pragma once
#include "common.h"

u8 LCD_SetFont(unsigned font);          // makes font n current; returns the previous one
void LCD_SetFontColor(u16 color);       // sets the text colour
