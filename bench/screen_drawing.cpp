// Screen drawing costs, as ratios to clearing the screen measured in the same run: a line of text
// in the default font (each character a seek and a read in the font file), the welcome picture
// streamed from its file, a full-screen filled rectangle and a filled circle.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <limits.h>
#include <string>
#include "target.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"

static std::string media_root()
{
    return std::string(KX_BENCH_SOURCE_DIR) + "/filesystem/vezi7v";
}

// Fonts and pictures are read by relative paths from the file-system root.
class InRoot {
public:
    InRoot()
    {
        if (!getcwd(old_, sizeof(old_)) || chdir(media_root().c_str()) != 0)
            old_[0] = 0;
    }
    ~InRoot()
    {
        if (old_[0] && chdir(old_) != 0)
            perror("chdir");
    }
private:
    char old_[PATH_MAX];
};

static void BM_Clear(benchmark::State &state)
{
    for (auto _ : state)
        LCD_Clear(0);
}
BENCHMARK(BM_Clear);

static void BM_TextLine(benchmark::State &state)
{
    InRoot in;
    FONT_Reset();
    LCD_SetFont(FONT_GetFromString("regular"));
    LCD_SetFontColor(0xffff);
    for (auto _ : state)
        LCD_PrintStringXY(0, 10, "Throttle curve 100%");
    FONT_Reset();
}
BENCHMARK(BM_TextLine);

static void BM_SplashImage(benchmark::State &state)
{
    InRoot in;
    for (auto _ : state)
        LCD_DrawImageFromFile(4, 5, "media/splash.bmp");
}
BENCHMARK(BM_SplashImage);

static void BM_FillScreen(benchmark::State &state)
{
    for (auto _ : state)
        LCD_FillRect(0, 0, LCD_WIDTH, LCD_HEIGHT, 1);
}
BENCHMARK(BM_FillScreen);

static void BM_FillCircle(benchmark::State &state)
{
    for (auto _ : state)
        LCD_FillCircle(64, 32, 30, 1);
}
BENCHMARK(BM_FillCircle);

BENCHMARK_MAIN();
