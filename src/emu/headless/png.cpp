// PNG files of the screen memory, through libpng's simplified interface.
#include <png.h>
#include <string.h>
#include <vector>
#include "target.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

// Moves the screen between gui.image, three bytes a pixel, and RGB files: one function writes it
// enlarged, the other compares a file with it.
int HEADLESS_WriteScreenPng(const char *path, int scale)
{
    if (scale < 1)
        scale = 1;
    int w = LCD_WIDTH * scale, h = LCD_HEIGHT * scale;
    std::vector<u8> pix((size_t)w * h * 3);
    // Each screen pixel fills a scale by scale block: at scale 2, x 2 and 3 both read column 1.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            memcpy(&pix[((size_t)y * w + x) * 3], &gui.image[((y / scale) * LCD_WIDTH + x / scale) * 3], 3);
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)w;
    img.height = (png_uint_32)h;
    img.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&img, path, 0, pix.data(), 0, NULL) ? 1 : 0;
}

// Returns 1 on an exact match, 0 on another size or other pixels, -1 when reading fails.
int HEADLESS_CompareScreenPng(const char *path)
{
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path))
        return -1;
    img.format = PNG_FORMAT_RGB;
    if (img.width != LCD_WIDTH || img.height != LCD_HEIGHT) {
        // Only finishing the read would release libpng's state, so this early exit frees it.
        png_image_free(&img);
        return 0;
    }
    std::vector<u8> pix(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, NULL, pix.data(), 0, NULL))
        return -1;
    return memcmp(pix.data(), gui.image, sizeof(gui.image)) == 0 ? 1 : 0;
}
