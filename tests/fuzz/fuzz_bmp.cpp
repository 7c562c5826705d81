// libFuzzer target: 16-bit BMP drawing. The first 4 bytes choose the window (width and height as
// signed bytes, -1 the image's own; x and y offsets), the rest is the image file. Every input must
// draw without reading or writing outside its buffers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include "target.h"
#include "fuzz/scratch.h"
#include "screen/lcd_gfx.h"

static std::string image_path()
{
    static std::string path;
    if (path.empty())
        path = std::string(fuzz_scratch_dir("kxfuzzbmp")) + "/img.bmp";
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const std::string path = image_path();
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data + 4, 1, size - 4, f);
    fclose(f);
    s16 w = (s8)data[0], h = (s8)data[1];
    u16 x_off = data[2], y_off = data[3];
    u16 iw = 0, ih = 0;
    LCD_ImageDimensions(path.c_str(), &iw, &ih);
    LCD_ImageIsTransparent(path.c_str());
    LCD_Clear(0);
    LCD_DrawImageFromFile(0, 0, path.c_str());
    LCD_DrawWindowedImageFromFile(100, 40, path.c_str(), w, h, x_off, y_off);
    LCD_DrawWindowedImageFromFile(3, 3, path.c_str(), -1, 5, x_off, 0);
    return 0;
}
