// Drawing primitives and images on the pixel sink. Nothing here keeps state between calls.
// Colours are 16-bit values handed to the sink unchanged (0 background, anything else ink on this
// screen); points outside the screen are dropped by the sink.
#pragma once
#include "common.h"

#define LCD_IMAGE_MAX_ROW 480   // widest window an image can be drawn through, in pixels

void LCD_DrawFastVLine(u16 x, u16 y, u16 h, u16 color);    // h pixels down from (x, y); nothing when h is 0
void LCD_DrawFastHLine(u16 x, u16 y, u16 w, u16 color);    // w pixels right from (x, y); nothing when w is 0
// w pixels right from (x, y), pixel i only when i / space is odd; nothing when space <= 0
void LCD_DrawDashedHLine(s16 x, s16 y, s16 w, s16 space, u16 color);
void LCD_DrawDashedVLine(s16 x, s16 y, s16 h, s16 space, u16 color); // the same downward
void LCD_DrawLine(u16 x0, u16 y0, u16 x1, u16 y1, u16 color); // a straight line, both end points included
void LCD_DrawRect(u16 x, u16 y, u16 w, u16 h, u16 color);  // outline of w x h; nothing when either is 0
void LCD_FillRect(u16 x, u16 y, u16 w, u16 h, u16 color);  // w x h pixels; nothing when either is 0
void LCD_DrawRoundRect(u16 x, u16 y, u16 w, u16 h, u16 r, u16 color); // outline with corners of radius r
void LCD_FillRoundRect(u16 x, u16 y, u16 w, u16 h, u16 r, u16 color); // filled round rectangle
void LCD_DrawCircle(u16 x0, u16 y0, u16 r, u16 color);     // circle outline of radius r around (x0, y0)
void LCD_FillCircle(u16 x0, u16 y0, u16 r, u16 color);     // filled circle
void LCD_DrawTriangle(u16 x0, u16 y0, u16 x1, u16 y1, u16 x2, u16 y2, u16 color); // the three edges
void LCD_FillTriangle(u16 x0, u16 y0, u16 x1, u16 y1, u16 x2, u16 y2, u16 color); // filled triangle

// 16-bit BMP images (plain, RGB565 bit fields, or ARGB1555 with transparency).
u8 LCD_ImageIsTransparent(const char *file);                // 1 for a file in the transparent form, else 0
u8 LCD_ImageDimensions(const char *file, u16 *w, u16 *h);   // 1 and the size for a "BM" file; 0 otherwise
// Draws the w x h part at (x_off, y_off) of the image at (x, y); w or h < 0 means the image's own size.
// A missing file clears the area when w and h are positive; a refused file or window draws nothing.
void LCD_DrawWindowedImageFromFile(u16 x, u16 y, const char *file, s16 w, s16 h, u16 x_off, u16 y_off);
void LCD_DrawImageFromFile(u16 x, u16 y, const char *file); // the whole image at (x, y)

// Run-length data: bit 7 of each byte ink (1) or background (0), bits 0..6 the run length.
void LCD_DrawRLE(const u8 *data, int len, u32 color);      // writes the runs into the window the caller opened
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);        // draws the USB logo centred on the screen
