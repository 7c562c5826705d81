// The range test: while it runs the model transmits at the lowest power (100uW), so that the pilot
// can walk away from the model and check that control holds with the margin a full power gives.
// Leaving the page, a power-off or a low battery ends the test and restores the power.
#include "pages/pages.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"
#include "protocol/protocol.h"
#include "protocol/spi/spi.h"
#include "target.h"

#define TEXT_Y 15

static struct range_obj *const objs = &gui_objs.u.range;
static struct range_page *const rp = &pagemem.range_page;
static char range_text[80];

static int test_possible(void)
{
    return PROTOCOL_HasPowerAmp(Model.protocol) && Model.tx_power > TXPOWER_100uW;
}

static const char *power_name(u32 power)
{
    return power < TXPOWER_LAST ? RADIO_TX_POWER_VAL[power] : "";
}

static const char *text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    if (rp->testing) {
        tfp_snprintf(range_text, sizeof(range_text), "%s %s\n%s %s\n%s", "Power reduced to",
                     power_name(Model.tx_power), "from", power_name(rp->old_power), "Press ENT to stop test.");
        return range_text;
    }
    return "Press ENT to start test.";
}

static unsigned range_action(u32 buttons, u8 flags, void *data);

static void show_page(void)
{
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(range_action);
    PAGE_ShowHeader(PAGE_GetName(PAGEID_RANGE));
    // The text is fixed when no test can run (test_possible reads the power saved before a test too).
    if (rp->testing || test_possible())
        GUI_CreateLabelBox(&objs->text, 0, TEXT_Y, LCD_WIDTH, LCD_HEIGHT - TEXT_Y, &Display.font[DEFAULT_FONT],
                           text_cb, NULL, NULL);
    else
        GUI_CreateLabelBox(&objs->text, 0, TEXT_Y, LCD_WIDTH, LCD_HEIGHT - TEXT_Y, &Display.font[DEFAULT_FONT],
                           NULL, NULL, "No range test possible.");
}

void RANGE_test(int on)
{
    on = on != 0;
    if (rp->testing == on)
        return;
    if (on) {
        rp->old_power = (u8)Model.tx_power;
        Model.tx_power = TXPOWER_100uW;
    } else {
        Model.tx_power = rp->old_power;
    }
    rp->testing = on;
}

static unsigned range_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, 0);
    } else if (buttons == BUTTON_MASK(BUT_ENTER) && (flags & BUTTON_PRESS) && (rp->testing || test_possible())) {
        RANGE_test(!rp->testing);
        show_page();
    }
    return 1;
}

void PAGE_RangeInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    rp->testing = 0;
    rp->old_power = (u8)Model.tx_power;
    show_page();
}

void PAGE_RangeExit(void)
{
    RANGE_test(0);
}
