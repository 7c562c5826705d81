// The font sheet: a test screen showing every font the theme registered.
#include "target.h"
#include "screen/lcd_string.h"
#include "emu/headless/fontsheet.h"

int HEADLESS_DrawFontSheet(void)
{
    u8 old = LCD_GetFont();
    LCD_Clear(0);
    unsigned x = 1, y = 1, column_width = 0;
    int count = 0;
    for (unsigned n = 1; n <= FONT_NAME_COUNT; n++) {
        const char *name = FONT_GetName(n);
        if (!name[0])
            break;
        LCD_SetFont(n);
        if (LCD_GetFont() != n)
            continue;           // a name whose file is missing
        u16 w, h;
        LCD_GetStringDimensions(name, &w, &h);
        if (y + h > LCD_HEIGHT && y > 1) {
            x += column_width + 4;
            y = 1;
            column_width = 0;
        }
        LCD_PrintStringXY(x, y, name);
        y += h + 1;
        if (w > column_width)
            column_width = w;
        count++;
    }
    LCD_SetFont(old);
    LCD_DrawStop();
    return count;
}
