// libFuzzer target: ".fon" fonts. The input is the font file; it is opened, and a text with
// characters inside and outside any range, line feeds and broken UTF-8 is drawn and measured.
// Every input must be handled without reading or writing outside its buffers.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>
#include <limits.h>
#include <string>
#include "target.h"
#include "fuzz/scratch.h"
#include "screen/lcd_string.h"

// The font is read from "media/fz.fon" below a scratch directory. The fuzzer reads its corpus by
// relative paths, so the working directory moves there only while the font is being opened.
static const char *scratch_dir()
{
    static const char *dir;
    if (!dir) {
        dir = fuzz_scratch_dir("kxfuzzfon");
        std::string media = std::string(dir) + "/media";
        if (mkdir(media.c_str(), 0700) != 0)
            abort();
    }
    return dir;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd)) || chdir(scratch_dir()) != 0)
        abort();
    FILE *f = fopen("media/fz.fon", "wb");
    if (f) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
    FONT_Reset();
    LCD_SetFont(FONT_GetFromString("fz"));
    if (chdir(cwd) != 0)
        abort();
    LCD_Clear(0);
    LCD_SetFontColor(0xffff);
    static const char text[] = "Az 0?\n\xC3\xA9\xE2\x86\x90\xF0\x9F\x98\x80\xFF~\x80";
    LCD_PrintStringXY(120, 60, text);
    LCD_PrintStringXY(0, 0, text);
    u16 w, h;
    LCD_GetStringDimensions(text, &w, &h);
    LCD_GetCharDimensions(0x10000, &w, &h);
    FONT_Reset();
    return 0;
}
