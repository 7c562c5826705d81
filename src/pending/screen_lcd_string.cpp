// Pending: src/screen/lcd_string.cpp
#include "screen/lcd_string.h"

// Ignores font and colour choices; LCD_SetFont returns 0 for every font.
u8 LCD_SetFont(unsigned font) { (void)font; return 0; }
void LCD_SetFontColor(u16 color) { (void)color; }
