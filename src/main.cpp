// Start-up, the main loop and the orderly power-off.
#include "main.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "config/tx.h"
#include "config/display.h"
#include "config/language.h"
#include "mixer/mixer.h"
#include "mixer/inputs.h"
#include "mixer/buttons.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"
#include "services/music.h"
#include "services/battery.h"
#include "services/autodimmer.h"
#include "services/datalog.h"
#include "services/timer.h"
#include "services/telemetry.h"
#include "gui/gui.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

// Brings the transmitter up and then runs its main loop. FIRMWARE_Main initialises the hardware,
// mounts the file system or enters USB mode, loads the stored settings and arms two timer
// callbacks before looping. The timer and the main thread share priority_ready: a raised flag
// leads to a pass of EventLoop, which does the slower screen, telemetry and logging work just when
// LOW_PRIORITY is set.
#define ENTER_BUTTON_BIT 0x1000

// Clears flags of priority_ready in one indivisible step: the timer handler may interrupt the main
// thread at any instruction, and a flag it raised between a separate read and write would be lost.
static void clear_priority(u8 flags)
{
    __atomic_fetch_and(&priority_ready, (u8)~flags, __ATOMIC_RELAXED);
}

void TOUCH_Handler(void) {}

void Init(void)
{
    PWR_Init();
    BUTTON_Init();
    INPUT_Init();
    CLOCK_Init();
    UART_Initialize();
    Initialize_ButtonMatrix();
    SPIFlash_Init();

    LCD_Init();
    CHAN_Init();
    SPITouch_Init();
    SOUND_Init();

    BACKLIGHT_Init();
    BACKLIGHT_Brightness(1);
    AUTODIMMER_Init();
    SPI_FlashBlockWriteEnable(1);
    PPMin_TIM_Init();
}

void EventLoop(void)
{
    CLOCK_ResetWatchdog();
    clear_priority(MEDIUM_PRIORITY);

    if (PWR_CheckPowerSwitch()) {
        if (!(BATTERY_Check() & BATTERY_CRITICAL)) {
            PAGE_Test();
            CONFIG_SaveModelIfNeeded();
            CONFIG_SaveTxIfNeeded();
        }
        if (Transmitter.music_shutdown) {
            MUSIC_Play(MUSIC_SHUTDOWN);
            // Compared modulo 2^32 like every deadline, so a wait across the clock's wrap-around lasts too.
            u32 until = CLOCK_getms() + 700;
            // Started at 0xFFFFFF00, until wraps to 0x1BC; the signed difference is still -700, so
            // the wait runs on, where a plain less-than would end it at once.
            while ((s32)(CLOCK_getms() - until) < 0)
                CLOCK_Spin();
        }
        PWR_Shutdown();
    }

    BUTTON_Handler();
    TOUCH_Handler();
    INPUT_CheckChanges();

    if (priority_ready & LOW_PRIORITY) {
        // Cleared before the work, so a tick raised while the screen is drawn brings another pass
        // instead of being wiped.
        clear_priority(LOW_PRIORITY);
        PAGE_Event();
        PROTOCOL_CheckDialogs();
        TIMER_Update();
        TELEMETRY_Alarm();
        BATTERY_Check();
        AUTODIMMER_Update();
        DATALOG_Update();
        GUI_RefreshScreen();
    }
}

int FIRMWARE_Main(void)
{
    Init();
    if (PWR_CheckPowerSwitch())
        PWR_Shutdown();
    LCD_Clear(0);

    // Holding Enter short-circuits the mount, so USB mode starts without trying it; a failed mount
    // leads there too.
    if ((ScanButtons() & ENTER_BUTTON_BIT) || !FS_Mount()) {
        LCD_DrawUSBLogo(LCD_WIDTH, LCD_HEIGHT);
        LCD_DrawStop();
        LCD_ForceUpdate();
        USB_Connect();
        LCD_Clear(0);
        FS_Mount();
    }

    // Transmitter settings come first, as the language, brightness and contrast below are taken
    // from them, and Display is read before its font is used.
    CONFIG_LoadTx();
    SPI_ProtoInit();
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    CONFIG_ReadLang(Transmitter.language);

    BACKLIGHT_Brightness(Transmitter.brightness);
    LCD_Contrast(Transmitter.contrast);
    LCD_SetFont(Display.font[DEFAULT_FONT].font);
    LCD_SetFontColor(Display.font[DEFAULT_FONT].font_color);

    MUSIC_Play(MUSIC_STARTUP);

    GUI_HandleButtons(1);
    MIXER_Init();
    PAGE_Init();
    CLOCK_StartWatchdog();
    DATALOG_Init();

    // Emptied before the callbacks are armed, so the wait below ends on a tick raised after this
    // point.
    priority_ready = 0;
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    while (!(priority_ready & LOW_PRIORITY))
        CLOCK_Spin();

    PROTOCOL_InitModules();
    GUI_DrawScreen();

    for (;;) {
        if (priority_ready)
            EventLoop();
        PWR_Sleep();
    }
}
