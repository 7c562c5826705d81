// Fonts and text. Fonts are ".fon" files in "media/", read glyph by glyph from the one open font;
// text is UTF-8, drawn transparently with a one-pixel gap after each character and between lines.
#pragma once
#include "common.h"

#define FONT_NAME_COUNT 10      // registered font names; font number n is entry n-1
#define FONT_NAME_LEN 8         // characters kept of a font name
#define FONT_MAX_RANGES 20      // code-point ranges a font file may hold
#define FONT_GLYPH_BYTES 80     // longest glyph drawn, in bytes (longer ones are cut to whole columns)

extern char FontNames[FONT_NAME_COUNT][FONT_NAME_LEN + 1];

u8 FONT_GetFromString(const char *name);    // font number (1..10) of a name, registering it (cut to 8); 0 when full or empty
const char *FONT_GetName(unsigned font);    // the registered name of font n, or "" for 0 and unknown
void FONT_Reset(void);                      // forgets every name and closes the font (start-up and tests)

u8 LCD_SetFont(unsigned font);          // makes font n current; returns the previous one (kept on failure)
u8 LCD_GetFont(void);                   // returns the current font number (0 none)
void LCD_SetFontColor(u16 color);       // sets the text colour
void LCD_SetXY(unsigned x, unsigned y); // sets the line start and the current text position
void LCD_PrintCharXY(unsigned x, unsigned y, u32 c); // draws one glyph with its top-left at (x, y)
void LCD_PrintChar(u32 c);              // draws c at the current position and advances; 10 is a line feed
void LCD_PrintString(const char *str);  // prints UTF-8 text from the current position
void LCD_PrintStringXY(unsigned x, unsigned y, const char *str); // LCD_SetXY, then LCD_PrintString
// Width of glyph c and the font height; both 0 with no font open.
void LCD_GetCharDimensions(u32 c, u16 *width, u16 *height);
// Size of a text as it would be printed (widest line incl. its trailing gap); 0 x 0 with no font open.
void LCD_GetStringDimensions(const char *str, u16 *width, u16 *height);
