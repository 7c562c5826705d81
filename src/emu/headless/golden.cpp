// Golden screens: a pixel comparison of the screen memory with a PNG, reported as the number of
// changed pixels and their bounding box, and the update switch that rewrites differing images.
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "target.h"
#include "emu/emu.h"
#include "emu/headless/golden.h"
#include "emu/headless/headless.h"

int HEADLESS_GoldenUpdateRun(void)
{
    const char *v = getenv("KESTRELIX_UPDATE_GOLDEN");
    if (!v || !*v)
        return 0;
    for (const char *off : {"0", "no", "off", "false"})
        if (strcasecmp(v, off) == 0)
            return 0;
    return 1;
}

namespace {

struct Diff {
    int changed = 0;
    int x0 = LCD_WIDTH, y0 = LCD_HEIGHT, x1 = -1, y1 = -1;   // inclusive box of the changed pixels
};

// Compares the screen with the image at path. Returns 1 with the difference, 0 when unreadable.
// An image of another size counts as every pixel changed.
int diff_png(const char *path, Diff *d)
{
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path))
        return 0;
    img.format = PNG_FORMAT_RGB;
    std::vector<u8> pix(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, NULL, pix.data(), 0, NULL))
        return 0;
    bool same_size = img.width == LCD_WIDTH && img.height == LCD_HEIGHT;
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++) {
            size_t at = ((size_t)y * LCD_WIDTH + x) * 3;
            if (same_size && memcmp(&pix[at], &gui.image[at], 3) == 0)
                continue;
            d->changed++;
            d->x0 = x < d->x0 ? x : d->x0;
            d->y0 = y < d->y0 ? y : d->y0;
            d->x1 = x > d->x1 ? x : d->x1;
            d->y1 = y > d->y1 ? y : d->y1;
        }
    return 1;
}

std::string actual_path(const std::string &path)
{
    std::string a = path;
    if (a.size() > 4 && a.compare(a.size() - 4, 4, ".png") == 0)
        a.erase(a.size() - 4);
    return a + ".actual.png";
}

} // namespace

enum GoldenResult HEADLESS_CheckGolden(const char *path, char *msg, size_t size)
{
    Diff d;
    bool readable = diff_png(path, &d);
    std::string actual = actual_path(path);
    if (readable && d.changed == 0) {
        unlink(actual.c_str());         // a stale picture of an earlier failure would mislead
        return GOLDEN_SAME;
    }
    char box[80] = "";
    if (readable)
        snprintf(box, sizeof(box), "%d pixels changed in x %d..%d, y %d..%d", d.changed, d.x0, d.x1, d.y0, d.y1);
    if (HEADLESS_GoldenUpdateRun()) {
        if (!HEADLESS_WriteScreenPng(path, 1)) {
            snprintf(msg, size, "cannot write golden image %s", path);
            return GOLDEN_ERROR;
        }
        unlink(actual.c_str());
        snprintf(msg, size, "updated golden image %s (%s)", path, readable ? box : "new image");
        return GOLDEN_UPDATED;
    }
    int written = HEADLESS_WriteScreenPng(actual.c_str(), 1);
    std::string where = std::string(written ? "actual screen written to " : "cannot write ") + actual;
    if (!readable) {
        snprintf(msg, size, "cannot read golden image %s; %s", path, where.c_str());
        return GOLDEN_ERROR;
    }
    snprintf(msg, size, "screen differs from %s: %s; %s", path, box, where.c_str());
    return GOLDEN_DIFFERENT;
}
