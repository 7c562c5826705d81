// The welcome page: the splash image and the version text for the transmitter's splash delay, then
// the main page; any button leaves it early.
#include "pages/pages.h"
#include "target.h"
#include "config/display.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "screen/lcd_gfx.h"

#define SPLASH_FILE "media/splash.bmp"

static struct splash_obj *const objs = &gui_objs.u.splash;
static u32 end_time;
static u8 end_time_set;

static unsigned splash_action(u32 buttons, u8 flags, void *data)
{
    (void)buttons;
    (void)flags;
    (void)data;
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 1;
}

void PAGE_SplashInit(int page)
{
    (void)page;
    end_time_set = 0;
    if (Transmitter.splash_delay == 0) {
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        return;
    }
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(splash_action);
    u8 line_height = Display.metrics.line_height;
    u16 w, h;
    if (LCD_ImageDimensions(SPLASH_FILE, &w, &h) && w <= LCD_WIDTH - 2 && h + line_height < LCD_HEIGHT - 3)
        GUI_CreateImage(&objs->image, (LCD_WIDTH - w) / 2, (LCD_HEIGHT - h - line_height) / 2, w, h, SPLASH_FILE);
    GUI_CreateLabelBox(&objs->version, 0, LCD_HEIGHT - 1 - line_height, LCD_WIDTH, line_height,
                       &Display.font[MICRO_FONT], NULL, NULL, KestrelixVersion);
}

void PAGE_SplashEvent(void)
{
    if (GUI_IsModal())
        return;
    u32 now = CLOCK_getms();
    if (!end_time_set) {
        end_time = now + Transmitter.splash_delay * 100u;
        end_time_set = 1;
    }
    // Compared as a difference so that the end still comes when the clock wraps meanwhile.
    if ((s32)(now - end_time) > 0)
        PAGE_ChangeByID(PAGEID_MAIN, 0);
}

void PAGE_SplashExit(void) {}
