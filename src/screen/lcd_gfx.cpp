// Drawing primitives and images on the pixel sink.
#include <stdio.h>
#include <stdlib.h>
#include "target.h"
#include "screen/lcd_gfx.h"
#include "screen/usb_logo.h"

// Turns shapes and 16-bit BMP files into writes on the pixel sink. Filled areas and straight runs
// open a window with LCD_DrawStart, stream one LCD_DrawPixel per position and end with
// LCD_DrawStop, while sloped lines, dashes and circle outlines place single points with
// LCD_DrawPixelXY. Rectangles, rounded shapes and triangles are composed from these, with
// circle_walk supplying the curve steps. Image files pass a header check before a window is
// opened, then stream from the bottom row up. LCD_DrawRLE relies on its caller to open and close
// the window.
void LCD_DrawFastVLine(u16 x, u16 y, u16 h, u16 color)
{
    if (h == 0)
        return;
    LCD_DrawStart(x, y, x, y + h - 1, 0);
    for (unsigned i = 0; i < h; i++)
        LCD_DrawPixel(color);
    LCD_DrawStop();
}

void LCD_DrawFastHLine(u16 x, u16 y, u16 w, u16 color)
{
    // The window's end is inclusive, so a width of 0 would put its last column at x - 1, before
    // the first.
    if (w == 0)
        return;
    LCD_DrawStart(x, y, x + w - 1, y, 0);
    for (unsigned i = 0; i < w; i++)
        LCD_DrawPixel(color);
    LCD_DrawStop();
}

// Negative coordinates turn into large unsigned ones, which the sink drops.
void LCD_DrawDashedHLine(s16 x, s16 y, s16 w, s16 space, u16 color)
{
    // Also keeps the division by space below from dividing by zero. With space 3, pixels 0..2 stay
    // empty, 3..5 are drawn, and so on.
    if (space <= 0)
        return;
    for (int i = 0; i < w; i++)
        if ((i / space) & 1)
            LCD_DrawPixelXY((unsigned)(x + i), (unsigned)y, color);
    LCD_DrawStop();
}

void LCD_DrawDashedVLine(s16 x, s16 y, s16 h, s16 space, u16 color)
{
    if (space <= 0)
        return;
    for (int i = 0; i < h; i++)
        if ((i / space) & 1)
            LCD_DrawPixelXY((unsigned)x, (unsigned)(y + i), color);
    LCD_DrawStop();
}

// Bresenham: a steep line runs along y with the axes exchanged; an equal slope is not steep.
void LCD_DrawLine(u16 x0_, u16 y0_, u16 x1_, u16 y1_, u16 color)
{
    int x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_;
    int steep = abs(y1 - y0) > abs(x1 - x0);
    int t;
    // Afterwards x0..x1 is the longer axis, so one point per step leaves no gaps.
    if (steep) {
        t = x0; x0 = y0; y0 = t;
        t = x1; x1 = y1; y1 = t;
    }
    if (x0 > x1) {
        t = x0; x0 = x1; x1 = t;
        t = y0; y0 = y1; y1 = t;
    }
    int dx = x1 - x0;
    int dy = abs(y1 - y0);
    // err starts at half of dx so the steps in y are spread evenly. From (0,0) to (5,2) it starts
    // at 2 and the points are (0,0), (1,0), (2,1), (3,1), (4,2), (5,2).
    int err = dx / 2;
    int ystep = y0 < y1 ? 1 : -1;
    for (; x0 <= x1; x0++) {
        if (steep)
            LCD_DrawPixelXY(y0, x0, color);
        else
            LCD_DrawPixelXY(x0, y0, color);
        err -= dy;
        if (err < 0) {
            y0 += ystep;
            err += dx;
        }
    }
    LCD_DrawStop();
}

void LCD_DrawRect(u16 x, u16 y, u16 w, u16 h, u16 color)
{
    // Without this test a zero width would still draw the two vertical edges, at x and x - 1.
    if (w == 0 || h == 0)
        return;
    LCD_DrawFastHLine(x, y, w, color);
    LCD_DrawFastHLine(x, y + h - 1, w, color);
    LCD_DrawFastVLine(x, y, h, color);
    LCD_DrawFastVLine(x + w - 1, y, h, color);
}

void LCD_FillRect(u16 x, u16 y, u16 w, u16 h, u16 color)
{
    if (w == 0 || h == 0)
        return;
    LCD_DrawStart(x, y, x + w - 1, y + h - 1, 0);
    // The cast makes the product unsigned: 65535 x 65535 fits in a u32 but overflows an int.
    for (u32 i = (u32)w * h; i; i--)
        LCD_DrawPixel(color);
    LCD_DrawStop();
}

// The midpoint circle walk shared by the circle primitives: calls plot(x, y) for every step while x < y.
template <typename Plot>
static void circle_walk(int r, Plot plot)
{
    // f tells on which side of the circle the next point falls, and the two ddF values update it
    // without multiplying. For r = 3 the calls are plot(1, 3) and plot(2, 2). The starting point
    // (0, r) is never passed on, so callers must cover the axes themselves; r = 0 gives no call.
    int f = 1 - r;
    int ddF_x = 1;
    int ddF_y = -2 * r;
    int x = 0;
    int y = r;
    while (x < y) {
        if (f >= 0) {
            y--;
            ddF_y += 2;
            f += ddF_y;
        }
        x++;
        ddF_x += 2;
        f += ddF_x;
        plot(x, y);
    }
}

static void px(int x, int y, u16 color)
{
    LCD_DrawPixelXY((unsigned)x, (unsigned)y, color);
}

void LCD_DrawCircle(u16 x0_, u16 y0_, u16 r, u16 color)
{
    int x0 = x0_, y0 = y0_;
    // The four axis points that circle_walk leaves out; for r = 0 they all fall on the centre.
    px(x0, y0 + r, color);
    px(x0, y0 - r, color);
    px(x0 + r, y0, color);
    px(x0 - r, y0, color);
    // The walk covers one eighth of the circle, and each step is mirrored into the other seven.
    circle_walk(r, [&](int x, int y) {
        px(x0 + x, y0 + y, color);
        px(x0 - x, y0 + y, color);
        px(x0 + x, y0 - y, color);
        px(x0 - x, y0 - y, color);
        px(x0 + y, y0 + x, color);
        px(x0 - y, y0 + x, color);
        px(x0 + y, y0 - x, color);
        px(x0 - y, y0 - x, color);
    });
    LCD_DrawStop();
}

// Arcs of the selected quadrants: 1 top-left, 2 top-right, 4 bottom-right, 8 bottom-left.
static void drawCircleHelper(int x0, int y0, int r, unsigned corners, u16 color)
{
    // Each quadrant takes two mirrored points per step. The points on the axes are not drawn; the
    // straight edges of the round rectangle supply them.
    circle_walk(r, [&](int x, int y) {
        if (corners & 1) {
            px(x0 - y, y0 - x, color);
            px(x0 - x, y0 - y, color);
        }
        if (corners & 2) {
            px(x0 + x, y0 - y, color);
            px(x0 + y, y0 - x, color);
        }
        if (corners & 4) {
            px(x0 + x, y0 + y, color);
            px(x0 + y, y0 + x, color);
        }
        if (corners & 8) {
            px(x0 - y, y0 + x, color);
            px(x0 - x, y0 + y, color);
        }
    });
    LCD_DrawStop();
}

static void vline(int x, int y, int h, u16 color)
{
    // Spans may come out zero or negative for large radii; cast to u16, a height of -1 would
    // become 65535.
    if (h > 0)
        LCD_DrawFastVLine((u16)x, (u16)y, (u16)h, color);
}

// Vertical spans of the selected halves: 1 right, 2 left; delta stretches each span downwards.
static void fillCircleHelper(int x0, int y0, int r, unsigned halves, int delta, u16 color)
{
    // Each step fills two columns per half, one at distance x and one at distance y from the
    // centre. A span of 2 * y + 1 reaches from y above the centre to y below it. The centre column
    // itself is left to the caller.
    circle_walk(r, [&](int x, int y) {
        if (halves & 1) {
            vline(x0 + x, y0 - y, 2 * y + 1 + delta, color);
            vline(x0 + y, y0 - x, 2 * x + 1 + delta, color);
        }
        if (halves & 2) {
            vline(x0 - x, y0 - y, 2 * y + 1 + delta, color);
            vline(x0 - y, y0 - x, 2 * x + 1 + delta, color);
        }
    });
}

void LCD_FillCircle(u16 x0, u16 y0, u16 r, u16 color)
{
    vline(x0, y0 - r, 2 * r + 1, color);
    fillCircleHelper(x0, y0, r, 3, 0, color);
}

void LCD_DrawRoundRect(u16 x, u16 y, u16 w, u16 h, u16 r, u16 color)
{
    int ix = x, iy = y, iw = w, ih = h, ir = r;
    // When the corners use up the whole width there is no straight edge left, and the u16 width
    // argument would wrap.
    if (iw - 2 * ir > 0) {
        LCD_DrawFastHLine(x + r, y, w - 2 * r, color);
        LCD_DrawFastHLine(x + r, y + h - 1, w - 2 * r, color);
    }
    vline(ix, iy + ir, ih - 2 * ir, color);
    vline(ix + iw - 1, iy + ir, ih - 2 * ir, color);
    drawCircleHelper(ix + ir, iy + ir, ir, 1, color);
    drawCircleHelper(ix + iw - ir - 1, iy + ir, ir, 2, color);
    drawCircleHelper(ix + iw - ir - 1, iy + ih - ir - 1, ir, 4, color);
    drawCircleHelper(ix + ir, iy + ih - ir - 1, ir, 8, color);
}

void LCD_FillRoundRect(u16 x, u16 y, u16 w, u16 h, u16 r, u16 color)
{
    int ix = x, iy = y, iw = w, ih = h, ir = r;
    // This block includes the centre columns of both halves, which fillCircleHelper does not draw.
    if (iw - 2 * ir > 0)
        LCD_FillRect(x + r, y, w - 2 * r, h, color);
    // The delta makes each span end as far above the bottom edge as it starts below the top. With
    // h = 20 and r = 5 it is 9: at y = 5 the span is 20 high, at y = 3 it is 16 high and starts 2
    // rows down.
    fillCircleHelper(ix + iw - ir - 1, iy + ir, ir, 1, ih - 2 * ir - 1, color);
    fillCircleHelper(ix + ir, iy + ir, ir, 2, ih - 2 * ir - 1, color);
}

void LCD_DrawTriangle(u16 x0, u16 y0, u16 x1, u16 y1, u16 x2, u16 y2, u16 color)
{
    LCD_DrawLine(x0, y0, x1, y1, color);
    LCD_DrawLine(x1, y1, x2, y2, color);
    LCD_DrawLine(x2, y2, x0, y0, color);
}

static void swap_int(int *a, int *b)
{
    int t = *a;
    *a = *b;
    *b = t;
}

static void hspan(int a, int b, int y, u16 color)
{
    // Either edge of a triangle may be the left one, so the ends are accepted in both orders; both
    // are included in the span.
    if (a > b)
        swap_int(&a, &b);
    LCD_DrawFastHLine((u16)a, (u16)y, (u16)(b - a + 1), color);
}

void LCD_FillTriangle(u16 x0_, u16 y0_, u16 x1_, u16 y1_, u16 x2_, u16 y2_, u16 color)
{
    int x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
    // Three exchanges sort the corners so that y0 <= y1 <= y2, each x moving with its y. The
    // divisions and row loops below depend on this order.
    if (y0 > y1) { swap_int(&y0, &y1); swap_int(&x0, &x1); }
    if (y1 > y2) { swap_int(&y2, &y1); swap_int(&x2, &x1); }
    if (y0 > y1) { swap_int(&y0, &y1); swap_int(&x0, &x1); }

    // All corners lie on one row, where dy02 would be a zero divisor; the span runs from the
    // smallest to the largest x.
    if (y0 == y2) {
        int a = x0, b = x0;
        if (x1 < a) a = x1; else if (x1 > b) b = x1;
        if (x2 < a) a = x2; else if (x2 > b) b = x2;
        hspan(a, b, y0, color);
        return;
    }
    int dx01 = x1 - x0, dy01 = y1 - y0;
    int dx02 = x2 - x0, dy02 = y2 - y0;
    int dx12 = x2 - x1, dy12 = y2 - y1;
    int sa = 0, sb = 0;
    // The upper part includes row y1 only when the lower edge is flat (y1 == y2).
    int last = (y1 == y2) ? y1 : y1 - 1;
    int row;
    // The long edge 0-2 is paired with edge 0-1 here and with edge 1-2 below. If y0 == y1 this
    // loop does not run, and if y1 == y2 the second does not, so neither divides by a zero height.
    for (row = y0; row <= last; row++) {
        // The sums are kept undivided, so rounding errors do not build up from row to row.
        int a = x0 + sa / dy02;
        int b = x0 + sb / dy01;
        sa += dx02;
        sb += dx01;
        hspan(a, b, row, color);
    }
    // Both sums are set for the row where the first loop stopped. For (0,0), (8,4), (0,8) that is
    // row 4, with b = 8; on row 5 b is 8 + -8 / 4 = 6.
    sa = dx02 * (row - y0);
    sb = dx12 * (row - y1);
    for (; row <= y2; row++) {
        int a = x0 + sa / dy02;
        int b = x1 + sb / dy12;
        sa += dx02;
        sb += dx12;
        hspan(a, b, row, color);
    }
}

// ---- Images ----

enum { IMG_PLAIN = 1, IMG_TRANSPARENT = 2 };

// Valid only after bmp_check returned 1; a refused header can leave it partly filled.
struct bmp_info {
    u32 data_offset;
    u32 width;
    u32 height;
    int form;           // IMG_PLAIN or IMG_TRANSPARENT
};

static u32 le16(const u8 *p) { return p[0] | (p[1] << 8); }
// The top byte is widened first because shifting it by 24 as an int could reach the sign bit.
static u32 le32(const u8 *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((u32)p[3] << 24); }

// Checks the first 70 bytes of a file (len of them could be read); returns 1 and fills info for the
// three accepted forms. A plain file needs only the 54 bytes of the basic header, as a small image
// may be shorter than 70 bytes in all; the bit-field forms need their masks.
static int bmp_check(const u8 *hdr, size_t len, struct bmp_info *info)
{
    if (len < 54 || hdr[0] != 'B' || hdr[1] != 'M')
        return 0;
    // A negative height marks an image stored top row first. It is refused because the drawing
    // code expects the bottom row first.
    s32 height = (s32)le32(hdr + 22);
    if (height <= 0 || le16(hdr + 26) != 1 || le16(hdr + 28) != 16)
        return 0;
    u32 compression = le32(hdr + 30);
    info->data_offset = le32(hdr + 10);
    info->width = le32(hdr + 18);
    info->height = (u32)height;
    if (compression == 0) {
        info->form = IMG_PLAIN;
        return 1;
    }
    if (compression != 3 || len < 70)
        return 0;
    // The colour masks follow the basic header as 32-bit values; only their low 16 bits are
    // compared.
    u32 r = le32(hdr + 54) & 0xFFFF, g = le32(hdr + 58) & 0xFFFF;
    u32 b = le32(hdr + 62) & 0xFFFF, a = le32(hdr + 66) & 0xFFFF;
    if (r == 0xF800 && g == 0x07E0 && b == 0x001F) {
        info->form = IMG_PLAIN;
        return 1;
    }
    if (r == 0x7C00 && g == 0x03E0 && b == 0x001F && a == 0x8000) {
        info->form = IMG_TRANSPARENT;
        return 1;
    }
    return 0;
}

// Opens an image and checks its header; returns the open file, or NULL (closed) when refused.
static FILE *bmp_open(const char *file, struct bmp_info *info, int *missing)
{
    u8 hdr[70];
    FILE *fh = fopen(file, "rb");
    *missing = fh == NULL;
    if (!fh)
        return NULL;
    // A short read is no error here, since bmp_check decides from len whether enough arrived.
    size_t len = fread(hdr, 1, sizeof(hdr), fh);
    if (!bmp_check(hdr, len, info)) {
        fclose(fh);
        return NULL;
    }
    return fh;
}

u8 LCD_ImageIsTransparent(const char *file)
{
    struct bmp_info info;
    int missing;
    FILE *fh = bmp_open(file, &info, &missing);
    if (!fh)
        return 0;
    fclose(fh);
    return info.form == IMG_TRANSPARENT;
}

// Checks only the signature and that 26 bytes could be read, so it can report a size for an image
// that drawing refuses. On failure w and h are left untouched.
u8 LCD_ImageDimensions(const char *file, u16 *w, u16 *h)
{
    u8 hdr[26];
    FILE *fh = fopen(file, "rb");
    if (!fh)
        return 0;
    size_t len = fread(hdr, 1, sizeof(hdr), fh);
    fclose(fh);
    if (len < sizeof(hdr) || hdr[0] != 'B' || hdr[1] != 'M')
        return 0;
    *w = (u16)le32(hdr + 18);
    *h = (u16)le32(hdr + 22);
    return 1;
}

// Images are streamed through a small buffer, a piece of a row at a time.
#define IMAGE_CHUNK 32

void LCD_DrawWindowedImageFromFile(u16 x, u16 y, const char *file, s16 w_, s16 h_, u16 x_off, u16 y_off)
{
    if (w_ == 0 || h_ == 0)
        return;
    struct bmp_info info;
    int missing;
    FILE *fh = bmp_open(file, &info, &missing);
    if (!fh) {
        // With a negative size the area is unknown when there is no file, so nothing can be
        // cleared.
        if (missing && w_ > 0 && h_ > 0)
            LCD_FillRect(x, y, w_, h_, 0);
        return;
    }
    // 64-bit values keep the sums and products below from wrapping, whatever size the header
    // claims.
    u64 w = w_ < 0 ? info.width : (u64)w_;
    u64 h = h_ < 0 ? info.height : (u64)h_;
    if (w == 0 || h == 0 || w > LCD_IMAGE_MAX_ROW || h > 0xFFFF
        || w + x_off > info.width || h + y_off > info.height) {
        fclose(fh);
        return;
    }
    // Rows are padded to a multiple of 4 bytes: a width of 3 takes 6 bytes plus 2.
    u64 row_bytes = (u64)info.width * 2 + ((info.width & 1) ? 2 : 0);
    // The lowest wanted row comes first in the file. For height 10, y_off 2 and h 3, reading
    // starts after 10 - 2 - 3 = 5 stored rows.
    u64 start = info.data_offset + (info.height - y_off - h) * row_bytes + (u64)x_off * 2;
    u64 skip = row_bytes - w * 2;
    // A row the file holds only in part is not drawn, nor any after it.
    long size = -1;
    if (fseek(fh, 0, SEEK_END) == 0)
        size = ftell(fh);
    if (start > 0x7FFFFFFF || size < 0 || fseek(fh, (long)start, SEEK_SET) != 0) {
        fclose(fh);
        return;
    }
    // Row 0 of the loop belongs to screen row y + h - 1, hence the last argument 1 where the
    // top-down windows pass 0.
    LCD_DrawStart(x, y, x + (unsigned)w - 1, y + (unsigned)h - 1, 1);
    int realign = 0;                    // the sink's sequence no longer matches the next pixel
    u8 chunk[IMAGE_CHUNK * 2];
    int failed = 0;
    for (unsigned row = 0; row < h && !failed; row++) {
        if (start + row * row_bytes + w * 2 > (u64)size)
            break;
        int row_skipped = 0;
        for (unsigned col = 0; col < w; col++) {
            // Refills the buffer every 32 pixels; a row of 70 is read as 32, 32 and 6.
            if (col % IMAGE_CHUNK == 0) {
                size_t n = w - col < IMAGE_CHUNK ? (size_t)(w - col) : IMAGE_CHUNK;
                if (fread(chunk, 2, n, fh) != n) {
                    failed = 1;
                    break;
                }
            }
            const u8 *raw = &chunk[(col % IMAGE_CHUNK) * 2];
            u32 p = raw[0] | (raw[1] << 8);
            if (info.form == IMG_PLAIN) {
                // The mask holds the top bit of red, green and blue. A pixel with all three set is
                // bright and becomes background, anything else ink: 0xFFFF gives 0, pure red
                // 0xF800 gives 0xFFFF.
                LCD_DrawPixel((p & 0x8410) == 0x8410 ? 0 : 0xFFFF);
            } else if (!(p & 0x8000)) {
                // A transparent pixel is not sent, so the next opaque one must state its
                // coordinates.
                realign = 1;
                row_skipped = 1;
            } else {
                // Converts ARGB1555 to RGB565: blue stays, red and green move up one bit and the
                // lowest green bit becomes 0, so 0xFFFF gives 0xFFDF.
                u16 color = (p & 0x1F) | ((p & 0x7FE0) << 1);
                if (realign)
                    LCD_DrawPixelXY(x + col, y + (unsigned)h - 1 - row, color);
                else
                    LCD_DrawPixel(color);
                realign = 0;
            }
        }
        // A row with any gap sent too few pixels, so the next row must also begin with explicit
        // coordinates.
        if (row_skipped)
            realign = 1;
        // Passes the rest of this row and the columns left of the window in the next one.
        if (skip && fseek(fh, (long)skip, SEEK_CUR) != 0)
            break;
    }
    LCD_DrawStop();
    fclose(fh);
}

void LCD_DrawImageFromFile(u16 x, u16 y, const char *file)
{
    LCD_DrawWindowedImageFromFile(x, y, file, -1, -1, 0, 0);
}

void LCD_DrawRLE(const u8 *data, int len, u32 color)
{
    for (int i = 0; i < len; i++) {
        // 0x85 writes 5 ink pixels, 0x03 writes 3 background pixels and 0x80 writes none.
        u16 c = (data[i] & 0x80) ? (u16)color : 0;
        for (int n = data[i] & 0x7F; n; n--)
            LCD_DrawPixel(c);
    }
}

void LCD_DrawUSBLogo(int lcd_width, int lcd_height)
{
    int w = (usb_logo[0] << 8) | usb_logo[1];
    int h = (usb_logo[2] << 8) | usb_logo[3];
    int len = (usb_logo[4] << 8) | usb_logo[5];
    int x = (lcd_width - w) / 2;
    int y = (lcd_height - h) / 2;
    LCD_DrawStart(x, y, x + w - 1, y + h - 1, 0);
    // The run data starts after the three 2-byte header fields.
    LCD_DrawRLE(usb_logo + 6, len, 0xFFFF);
    LCD_DrawStop();
}
