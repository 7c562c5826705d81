// Pending: src/screen/lcd_gfx.cpp
#include "screen/lcd_gfx.h"

// Accepts the screen size for the USB logo but draws nothing.
void LCD_DrawUSBLogo(int lcd_width, int lcd_height) { (void)lcd_width; (void)lcd_height; }
