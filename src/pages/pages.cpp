// The page framework: the page table, page changes, the header, the routing of the navigation
// buttons ahead of the GUI toolkit, quick pages and the shared page memory.
#include <string.h>
#include "pages/pages.h"
#include "pages/mixer_page.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "services/music.h"
#include "protocol/protocol.h"

#ifndef KESTRELIX_VERSION
#define KESTRELIX_VERSION "emu_vezi7v-v0.1.0"
#endif
const char KestrelixVersion[] = KESTRELIX_VERSION;

struct page {
    void (*init)(int page);
    void (*event)(void);
    void (*exit)(void);
    const char *name;
};

// Indexed by page id; the names are stored in model files as quick pages and must not change.
static const struct page pages[PAGEID_LAST] = {
    {PAGE_MainInit, PAGE_MainEvent, PAGE_MainExit, "Main page"},
    {PAGE_MenuInit, NULL, PAGE_MenuExit, ""},
    {PAGE_MixerInit, PAGE_MixerEvent, PAGE_MixerExit, "Mixer"},
    {PAGE_ModelInit, PAGE_ModelEvent, PAGE_ModelExit, "Model setup"},
    {PAGE_TimerInit, PAGE_TimerEvent, PAGE_TimerExit, "Timers"},
    {PAGE_SetTimerInit, NULL, NULL, "Set permanent timer"},
    {PAGE_TelemconfigInit, PAGE_TelemconfigEvent, PAGE_TelemconfigExit, "Telemetry config"},
    {PAGE_TrimInit, PAGE_TrimEvent, PAGE_TrimExit, "Trims"},
    {PAGE_DatalogInit, PAGE_DatalogEvent, PAGE_DatalogExit, "Datalog"},
    {PAGE_MainLayoutInit, PAGE_MainLayoutEvent, PAGE_MainLayoutExit, "Main page config"},
    {PAGE_TxConfigureInit, PAGE_TxConfigureEvent, PAGE_TxConfigureExit, "Transmitter config"},
    {PAGE_TelemtestInit, PAGE_TelemtestEvent, NULL, "Telemetry monitor"},
    {PAGE_ChantestInit, PAGE_ChantestEvent, PAGE_ChantestExit, "Channel monitor"},
    {PAGE_RangeInit, NULL, PAGE_RangeExit, "Range Test"},
    {PAGE_AboutInit, NULL, NULL, "About Kestrelix"},
    {PAGE_USBInit, PAGE_USBEvent, PAGE_USBExit, "USB"},
    {PAGE_SplashInit, PAGE_SplashEvent, PAGE_SplashExit, "Welcome"},
};

struct page_gui_objs gui_objs;
union page_mem pagemem;
struct LabelDesc labelDesc;

static u8 cur_page;
static u8 modal;
static u8 quick_page_enabled;
static PageActionCb ActionCB;
static struct guiLabel headerLabel;
static struct buttonAction button_action;

#define NAV_BUTTONS 0x3F00      // Left, Right, Down, Up, Enter, Exit

static unsigned page_button(u32 buttons, u8 flags, void *data)
{
    if (GUI_IsModal())
        return 0;
    if (quick_page_enabled && PAGE_QuickPage(buttons, flags, data))
        return 1;
    return ActionCB ? ActionCB(buttons, flags, data) : 0;
}

// Says once, at start-up, that a settings file could not be read: the firmware works on defaults
// and keeps the file as it is.
static void show_unreadable_files(void)
{
    static char text[80];
    u8 model = CONFIG_ModelUnreadable(), tx = CONFIG_TxUnreadable();
    if (!model && !tx)
        return;
    tfp_snprintf(text, sizeof(text), "Cannot read\n%s:\ndefaults, not saved",
                 model && tx ? "model and tx.ini" : model ? "the model file" : "tx.ini");
    GUI_CreateDialog(&gui_objs.dialog.dialog, 2, 5, LCD_WIDTH - 4, LCD_HEIGHT - 10, NULL, NULL, NULL, dtOk, text);
}

void PAGE_Init(void)
{
    cur_page = 0;
    modal = 0;
    quick_page_enabled = 0;
    PAGE_RemoveAllObjects();
    ActionCB = NULL;
    PAGE_MenuReset();
    // Power-on: no page remembers a row from before.
    MIXPAGE_Reset();
    PAGE_ModelReset();
    PAGE_TimerReset();
    PAGE_TrimReset();
    PAGE_DialogReset();
    MAINPAGE_ConfigReset();
    TGLICO_Reset();                 // the icon strips are read again from the image
    BUTTON_RegisterCallback(&button_action, NAV_BUTTONS,
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, page_button, NULL);
    // The shared style is set before the first page is built: a zero splash delay builds the main
    // page at once, and it must not see an unset style.
    labelDesc.font = Display.font[DEFAULT_FONT].font;
    labelDesc.style = STYLE_LEFT;
    labelDesc.font_color = 0xffff;
    labelDesc.fill_color = 0xffff;
    labelDesc.outline_color = 0xffff;
    PAGE_ChangeByID(PAGEID_SPLASH, 0);
    show_unreadable_files();
}

void PAGE_ChangeByID(int id, s8 arg)
{
    if (modal || GUI_IsModal())
        return;
    // An id from outside the table (a damaged quick-page slot, say) would index past it.
    if (id < 0 || id >= PAGEID_LAST)
        return;
    if (pages[cur_page].exit)
        pages[cur_page].exit();
    cur_page = (u8)id;
    BUTTON_InterruptLongPress();
    if (pages[cur_page].init == PAGE_MainInit)
        quick_page_enabled = 1;
    else if (pages[cur_page].init == PAGE_MenuInit)
        quick_page_enabled = 0;
    PAGE_RemoveAllObjects();
    pages[cur_page].init(arg);
}

void PAGE_Event(void)
{
    if (pages[cur_page].event)
        pages[cur_page].event();
}

void PAGE_RemoveAllObjects(void)
{
    if (GUI_IsEmpty())
        return;
    GUI_RemoveAllObjects();
    memset(&gui_objs, 0, sizeof(gui_objs));
    BUTTON_InterruptLongPress();
}

u8 PAGE_SetModal(u8 value)
{
    u8 old = modal;
    modal = value;
    return old;
}

u8 PAGE_GetModal(void)
{
    return modal;
}

void PAGE_SetActionCB(PageActionCb callback)
{
    ActionCB = callback;
}

void PAGE_ShowHeader(const char *title)
{
    struct LabelDesc desc;
    desc.font = Display.font[DEFAULT_FONT].font;
    desc.style = STYLE_UNDERLINE;
    desc.font_color = 0xffff;
    desc.fill_color = 0;
    desc.outline_color = 1;
    GUI_CreateLabelBox(&headerLabel, 0, 0, LCD_WIDTH, Display.metrics.header_height, &desc, NULL, NULL, title);
}

void PAGE_ShowHeader_ExitOnly(const char *title, void (*callback)(struct guiObject *obj, const void *data))
{
    (void)title;
    (void)callback;
}

void PAGE_ShowHeader_SetLabel(const char *(*label_cb)(struct guiObject *obj, const void *data), void *data)
{
    (void)label_cb;
    (void)data;
}

void PAGE_RemoveHeader(void) {}

const char *PAGE_GetName(int id)
{
    if (id <= PAGEID_MENU || id >= PAGEID_LAST)
        return "None";
    return pages[id].name;
}

int PAGE_GetStartPage(void)
{
    return 1;
}

int PAGE_GetNumPages(void)
{
    return PAGEID_LAST;
}

int PAGE_GetID(void)
{
    return cur_page;
}

int PAGE_IsValid(int id)
{
    return id != PAGEID_MIXER && id != PAGEID_SPLASH;
}

unsigned PAGE_QuickPage(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & BUTTON_LONGPRESS))
        return 0;
    if (buttons == BUTTON_MASK(BUT_UP)) {
        PAGE_ChangeQuick(1);
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_DOWN)) {
        PAGE_ChangeQuick(-1);
        return 1;
    }
    return 0;
}

// A slot counts as filled when it names a real page other than the main page and the menu.
static int quick_slot_filled(int slot)
{
    u8 id = Model.quickpage[slot - 1];
    return id > PAGEID_MENU && id < PAGEID_LAST;
}

void PAGE_ChangeQuick(int dir)
{
    int pos = 0;
    for (int k = 1; k <= NUM_QUICKPAGES; k++) {
        if (quick_slot_filled(k) && Model.quickpage[k - 1] == cur_page) {
            pos = k;
            break;
        }
    }
    int step = dir > 0 ? 1 : NUM_QUICKPAGES;
    do {
        pos = (pos + step) % (NUM_QUICKPAGES + 1);
    } while (pos != 0 && !quick_slot_filled(pos));
    if (pos == 0)
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    else
        PAGE_ChangeByID(Model.quickpage[pos - 1], 0);
}

int PAGE_TelemStateCheck(char *buffer, int length)
{
    int state = PROTOCOL_GetTelemetryState();
    // The protocol layer answers -1 for a protocol without telemetry; 255 is the same answer as a byte.
    if (state < 0 || state == 255) {
        tfp_snprintf(buffer, length, "%s%s%s", "Telemetry", "\n", "is not supported");
        return 0;
    }
    if (state == 0) {
        tfp_snprintf(buffer, length, "%s%s%s", "Telemetry", "\n", "is turned off");
        return 0;
    }
    return 1;
}

void PAGE_Test(void)
{
    if (cur_page == PAGEID_RANGE) {
        PAGE_RangeExit();
        PAGE_RangeInit(0);
    }
}

void PAGE_SaveMixerSetup(struct mixer_page *mp)
{
    MIXER_SetLimit(mp->channel, &mp->limit);
    MIXER_SetTemplate(mp->channel, mp->cur_template);
    // The copy holds ten mixers; a larger count would read past it.
    int count = mp->num_mixers < MIXER_PAGE_MAX_MIXERS ? mp->num_mixers : MIXER_PAGE_MAX_MIXERS;
    MIXER_SetMixers(mp->mixer, count);
    MUSIC_Play(MUSIC_SAVING);
    BUTTON_InterruptLongPress();
}

unsigned PAGE_ExitToMenuCB(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    return 0;
}
