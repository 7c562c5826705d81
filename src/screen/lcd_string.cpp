// Fonts and text. One font file stays open while its font is current; only its range table is kept
// in memory, and every glyph is read from the file when it is drawn or measured.
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include "target.h"
#include "misc.h"
#include "screen/lcd_string.h"

char FontNames[FONT_NAME_COUNT][FONT_NAME_LEN + 1];

struct font_range {
    u16 first, last;
};

static struct {
    u8 font;                            // current font number, 0 none
    FILE *fh;                           // the current font's file, NULL when none is open
    u8 glyph[FONT_GLYPH_BYTES];
    u8 height;
    struct font_range range[FONT_MAX_RANGES + 1]; // ranges, then the 0, 0 terminator
    u8 num_ranges;
    s32 x_start, x, y;
    u16 color;
} cur_str;

u8 FONT_GetFromString(const char *name)
{
    char cut[FONT_NAME_LEN + 1];
    if (!name || !name[0])
        return 0;
    strlcpy(cut, name, sizeof(cut));
    for (int i = 0; i < FONT_NAME_COUNT; i++) {
        if (FontNames[i][0] == 0) {
            strlcpy(FontNames[i], cut, sizeof(FontNames[i]));
            return i + 1;
        }
        if (strcasecmp(FontNames[i], cut) == 0)
            return i + 1;
    }
    return 0;
}

const char *FONT_GetName(unsigned font)
{
    if (font == 0 || font > FONT_NAME_COUNT)
        return "";
    return FontNames[font - 1];
}

static void close_font(void)
{
    if (cur_str.fh)
        fclose(cur_str.fh);
    cur_str.fh = NULL;
}

void FONT_Reset(void)
{
    close_font();
    memset(FontNames, 0, sizeof(FontNames));
    cur_str.font = 0;
    cur_str.height = 0;
    cur_str.num_ranges = 0;
}

static u16 rd16(const u8 *p) { return p[0] | (p[1] << 8); }
static u32 rd24(const u8 *p) { return p[0] | (p[1] << 8) | ((u32)p[2] << 16); }

// Opens font n and reads its range table; returns 1 on success. On failure no font file is open and
// the current number and table are unchanged.
static int open_font(unsigned n)
{
    close_font();
    if (n == 0) {
        cur_str.font = 0;
        return 1;
    }
    if (n > FONT_NAME_COUNT || FontNames[n - 1][0] == 0)
        return 0;
    char path[32];
    tfp_snprintf(path, sizeof(path), "media/%s.fon", FontNames[n - 1]);
    FILE *fh = fopen(path, "rb");
    if (!fh)
        return 0;
    struct font_range range[FONT_MAX_RANGES + 1];
    u8 height;
    int count = 0;
    if (fread(&height, 1, 1, fh) != 1)
        goto fail;
    for (;;) {
        u8 pair[4];
        if (fread(pair, 1, 4, fh) != 4)
            goto fail;
        u16 first = rd16(pair), last = rd16(pair + 2);
        if (first == 0 && last == 0)
            break;
        if (count == FONT_MAX_RANGES)
            goto fail;
        range[count].first = first;
        range[count].last = last;
        count++;
    }
    range[count].first = range[count].last = 0;
    memcpy(cur_str.range, range, sizeof(range));
    cur_str.num_ranges = count;
    cur_str.height = height;
    cur_str.fh = fh;
    cur_str.font = n;
    return 1;
fail:
    fclose(fh);
    return 0;
}

u8 LCD_SetFont(unsigned font)
{
    u8 old = cur_str.font;
    if (font == old && (font == 0 || cur_str.fh))
        return old;
    if (!open_font(font))
        open_font(old);
    return old;
}

u8 LCD_GetFont(void)
{
    return cur_str.font;
}

void LCD_SetFontColor(u16 color)
{
    cur_str.color = color;
}

static unsigned column_bytes(void)
{
    return cur_str.height ? (cur_str.height - 1) / 8 + 1 : 1;
}

// Finds the glyph of c; returns 1 with its file offset and length in bytes, 0 when it cannot be read.
static int get_char_range(u32 c, u32 *begin, u32 *len)
{
    if (!cur_str.fh)
        return 0;
    u32 index = 0, before = 0;
    for (int i = 0; i < cur_str.num_ranges; i++) {
        u32 first = cur_str.range[i].first, last = cur_str.range[i].last;
        if (c >= first && c <= last) {
            index = before + c - first;
            break;
        }
        if (last >= first)
            before += last - first + 1;
    }
    u8 ofs[6];
    if (fseek(cur_str.fh, 1 + 4 * (cur_str.num_ranges + 1) + 3 * (long)index, SEEK_SET) != 0
        || fread(ofs, 1, 6, cur_str.fh) != 6)
        return 0;
    u32 start = rd24(ofs), end = rd24(ofs + 3);
    *begin = start;
    *len = end > start ? end - start : 0;
    return 1;
}

// Draws glyph c at (x, y), cut to the whole columns of 80 bytes; returns its width as stored (not
// cut), 0 when it cannot be read. One lookup serves both the drawing and the advance of the text.
static u32 draw_glyph(unsigned x, unsigned y, u32 c)
{
    u32 begin, len;
    if (!get_char_range(c, &begin, &len))
        return 0;
    unsigned b = column_bytes();
    u32 stored_width = len / b;
    if (len > FONT_GLYPH_BYTES)
        len = FONT_GLYPH_BYTES;
    if (fseek(cur_str.fh, begin, SEEK_SET) != 0)
        return stored_width;
    len = fread(cur_str.glyph, 1, len, cur_str.fh);
    unsigned width = len / b;
    if (width == 0)
        return stored_width;
    LCD_DrawStart(x, y, x + width - 1, y + cur_str.height - 1, 0);
    for (unsigned i = 0; i < width; i++) {
        const u8 *col = cur_str.glyph + i * b;
        for (unsigned j = 0; j < cur_str.height; j++)
            if (col[j / 8] & (1 << (j % 8)))
                LCD_DrawPixelXY(x + i, y + j, cur_str.color);
    }
    LCD_DrawStop();
    return stored_width;
}

void LCD_PrintCharXY(unsigned x, unsigned y, u32 c)
{
    draw_glyph(x, y, c);
}

// Width in columns of glyph c as stored (not cut), 0 when unreadable.
static u32 glyph_width(u32 c)
{
    u32 begin, len;
    if (!get_char_range(c, &begin, &len))
        return 0;
    return len / column_bytes();
}

void LCD_SetXY(unsigned x, unsigned y)
{
    cur_str.x_start = cur_str.x = x;
    cur_str.y = y;
}

void LCD_PrintChar(u32 c)
{
    if (c == '\n') {
        cur_str.x = cur_str.x_start;
        cur_str.y += cur_str.height + 1;
        return;
    }
    cur_str.x += draw_glyph(cur_str.x, cur_str.y, c) + 1;
}

void LCD_PrintString(const char *str)
{
    if (!str)
        return;
    while (*str) {
        u32 c;
        str = utf8_to_u32(str, &c);
        if (!str)
            break;
        LCD_PrintChar(c);
    }
}

void LCD_PrintStringXY(unsigned x, unsigned y, const char *str)
{
    LCD_SetXY(x, y);
    LCD_PrintString(str);
}

static u16 clamp16(u32 v)
{
    return v > 0xFFFF ? 0xFFFF : (u16)v;
}

void LCD_GetCharDimensions(u32 c, u16 *width, u16 *height)
{
    *width = clamp16(glyph_width(c));
    *height = cur_str.fh ? cur_str.height : 0;
}

void LCD_GetStringDimensions(const char *str, u16 *width, u16 *height)
{
    *width = *height = 0;
    if (!cur_str.fh || !str)
        return;
    u32 h = cur_str.height, w = 0, line = 0;
    const char *s = str;
    while (*s) {
        u32 c;
        s = utf8_to_u32(s, &c);
        if (!s)
            break;
        if (c == '\n') {
            h += cur_str.height + 1;
            if (line > w)
                w = line;
            line = 0;
        } else {
            line += glyph_width(c) + 1;
        }
    }
    if (line > w)
        w = line;
    *width = clamp16(w);
    *height = clamp16(h);
}
