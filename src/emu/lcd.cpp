// Screen memory and the pixel sink: the only place where drawing reaches pixels.
#include <string.h>
#include "target.h"
#include "emu/emu.h"

volatile u8 changed;

void LCD_Clear(unsigned color)
{
    (void)color;
    memset(gui.image, EMU_GREY, sizeof(gui.image));
}

void LCD_DrawStart(unsigned x0, unsigned y0, unsigned x1, unsigned y1, int dir)
{
    gui.xstart = x0;
    gui.ystart = y0;
    gui.xend = x1;
    gui.yend = y1;
    gui.xpos = x0;
    if (dir == 0) {
        gui.ypos = y0;
        gui.dir = 1;
    } else if (dir == 1) {
        gui.ypos = y1;
        gui.dir = -1;
    }
    EMUBOARD_ProcessEvents();
}

void LCD_DrawPixel(unsigned color)
{
    if (gui.xpos < LCD_WIDTH && gui.ypos < LCD_HEIGHT) {
        u8 v = color ? 0 : EMU_GREY;
        u8 *p = &gui.image[(gui.ypos * LCD_WIDTH + gui.xpos) * 3];
        p[0] = p[1] = p[2] = v;
    }
    // Counted past 16 bits, so a window at column 65535 (a shape's column -1) still passes its right
    // edge instead of wrapping to column 0 and running on across the screen.
    unsigned next = gui.xpos + 1u;
    if (next > gui.xend) {
        gui.xpos = gui.xstart;
        gui.ypos += gui.dir;
    } else {
        gui.xpos = (u16)next;
    }
}

void LCD_DrawPixelXY(unsigned x, unsigned y, unsigned color)
{
    gui.xstart = gui.xpos = x;
    gui.ypos = y;
    LCD_DrawPixel(color);
}

void LCD_DrawStop(void)
{
    changed = 1;
}

void LCD_ForceUpdate(void)
{
    if (changed) {
        changed = 0;
        EMUBOARD_Repaint();
    }
}

void LCD_Contrast(unsigned contrast) { (void)contrast; }
void BACKLIGHT_Init(void) {}
void BACKLIGHT_Brightness(unsigned brightness) { gui.backlight = (u8)brightness; }
