// Pending: the default font and colour come from the display theme (src/config/display.cpp).
#include "main.h"
#include "screen/lcd_string.h"

void MAIN_SetThemeFont(void)
{
    LCD_SetFont(0);
    LCD_SetFontColor(0xffff);
}
