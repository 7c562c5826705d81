// The menu application: the page table, page changes, the header, the routing of the navigation
// buttons (page action callbacks, quick pages, modal sub-screens), the shared page memory, the menus
// and the welcome page.
#pragma once
#include "common.h"
#include "config/model.h"
#include "gui/gui.h"
#include "config/tx.h"
#include "services/telemetry.h"

// Page ids: indexes into the page table, in table order.
enum PageID {
    PAGEID_MAIN = 0,
    PAGEID_MENU,
    PAGEID_MIXER,
    PAGEID_MODEL,
    PAGEID_TIMER,
    PAGEID_SETTIMER,
    PAGEID_TELEMCFG,
    PAGEID_TRIM,
    PAGEID_DATALOG,
    PAGEID_MAINCFG,
    PAGEID_TXCFG,
    PAGEID_TELEMMON,
    PAGEID_CHANMON,
    PAGEID_RANGE,
    PAGEID_ABOUT,
    PAGEID_USB,
    PAGEID_SPLASH,
    PAGEID_LAST,
};

// ---- Main page layout (main_page.cpp) ----

// Whether layout element e is in use: a free element has x and y both 0 and ends the layout.
#define ELEM_USED(e) ((e).x != 0 || (e).y != 0)

// Index of the first used element at or after start of type's group (boxes and trims form one group
// each); -1 when none before the end of the layout.
int MAINPAGE_FindNextElem(unsigned type, int start);
void GetElementSize(unsigned type, u16 *w, u16 *h);  // default size of an element type (0 x 0 unknown)
// Position and size of element idx (the model icon's own size, clipped); returns 0 for a free element,
// an unknown type or an index past the layout.
int GetWidgetLoc(const struct LayoutElem *elem, u16 *x, u16 *y, u16 *w, u16 *h);
void AdjustIconSize(u16 *x, u16 *y, u16 *w, u16 *h); // clips an icon's size to end at the screen's edges
const char *GetElemName(int type);      // returns the type's name ("Small-box" ...); "" for unknown types
// The name of a main-page box source code into str (virtual channels by their user name); returns str.
const char *GetBoxSource(char *str, unsigned src);
// The name of a main-page box source code into str (virtual channels as Virt1..); returns str.
const char *GetBoxSourceReal(char *str, unsigned src);
int elem_abs_to_rel(int idx);           // returns element idx's 0-based number within its type group
int elem_rel_to_abs(unsigned type, int n); // returns the index of the n-th element of type's group; -1 if none
int elem_get_count(unsigned type);      // returns how many elements type's group has

// ---- Toggle icons (toggle_select.cpp) ----

// The strip file and cell offsets of toggle icon code; a code past its strip's icons is icon 0 of strip 0.
void TGLICO_GetImage(struct ImageProps *img, u8 code);
void TGLICO_Select(int idx);            // opens the icon chooser of toggle element idx (nothing without a source)
int get_toggle_icon_count(void);        // returns the total number of icons of the four strips
int get_next_icon(int code);            // returns the icon code after code in strip order; -1 after the last
void TGLICO_Reset(void);                // forgets the strip sizes read (tests, a new file-system image)

// ---- Main page config and layout editor (main_config.cpp, main_layout.cpp) ----

void MAINPAGE_ShowLayout(void);         // opens the graphical layout editor over the config page
void MAINPAGE_ConfigReset(void);        // forgets the config page's remembered row (start-up, tests)


// The build's version text, shown by the welcome and about pages.
extern const char KestrelixVersion[];

// ---- Page memory ----

#define MENU_MAX_ROWS 16        // rows of a menu in view at most (a 16th table slot ends the table)

// Objects of the menu page.
struct menu_obj {
    struct guiScrollable scrollable;
    struct guiLabel idx[MENU_MAX_ROWS];
    struct guiLabel name[MENU_MAX_ROWS];
};

// Objects of the welcome page.
struct splash_obj {
    struct guiImage image;
    struct guiLabel version;
};

// Objects of the main page: the model name and one object per layout element.
union main_elem_obj {
    struct guiLabel box;
    struct guiImage image;
    struct guiBarGraph bar;
};
struct main_obj {
    struct guiLabel name;
    union main_elem_obj elem[NUM_ELEMS];
};

// Objects of the "Main page config" list (rows in view), the layout editor and the toggle icon chooser.
#define MAINCFG_MAX_ROWS 8
union maincfg_col0 {
    struct guiLabel label;
    struct guiButton button;
    struct guiTextSelect select;
};
union maincfg_col1 {
    struct guiTextSelect select;
    struct guiButton button;
};
#define TGLICO_MAX_ROWS 6
struct maincfg_obj {
    struct guiScrollable scrollable;
    union maincfg_col0 col0[MAINCFG_MAX_ROWS];
    union maincfg_col1 col1[MAINCFG_MAX_ROWS];
};
struct mainlayout_obj {
    struct guiXYGraph move_marker;
    struct guiLabel xlbl, ylbl, x, y;
    struct guiLabel elem[NUM_ELEMS];
};
struct tglico_obj {
    struct guiButton revert;
    struct guiRect line;
    struct guiLabel pos_label[3];
    struct guiImage pos_icon[3];
    struct guiScrollable scrollable;
    struct guiImage icon[TGLICO_MAX_ROWS][8];
};
// Objects of the mixer pages: the channel list and, in its place, one editor at a time.
#define MIXER_LIST_ROWS 8       // rows of a mixer-page list in view at most
struct mixer_list_obj {
    struct guiScrollable scrollable;
    struct guiButton name[MIXER_LIST_ROWS];
    struct guiLabel name_label[MIXER_LIST_ROWS];
    struct guiButton tmpl[MIXER_LIST_ROWS];
    struct guiLabel src[MIXER_LIST_ROWS];
    struct guiKeyboard keyboard;
};
struct mixer_template_obj {
    struct guiLabel chan;
    struct guiTextSelect tmpl;
    struct guiButton save;
    struct guiScrollable scrollable;
    struct guiLabel label[MIXER_LIST_ROWS];
    struct guiButton button[MIXER_LIST_ROWS];
    struct guiTextSelect value[MIXER_LIST_ROWS];
    struct guiRect separator;
    struct guiXYGraph graph;
    struct guiBarGraph bar;
};
struct mixer_limits_obj {
    struct guiLabel chan;
    struct guiButton revert;
    struct guiScrollable scrollable;
    struct guiLabel label[MIXER_LIST_ROWS];
    struct guiTextSelect value[MIXER_LIST_ROWS];
};
struct mixer_curve_obj {
    struct guiLabel name;
    struct guiTextSelect type;
    struct guiButton save;
    struct guiRect line;
    struct guiLabel label[3];
    struct guiTextSelect value[3];
    struct guiXYGraph graph;
};
struct mixer_reorder_obj {
    struct guiButton up;
    struct guiButton down;
    struct guiTextSelect copy_pos;
    struct guiButton copy;
    struct guiButton add;
    struct guiButton remove;
    struct guiButton save;
    struct guiListbox list;
};
struct mixer_obj {
    union {
        struct mixer_list_obj list;
        struct mixer_template_obj tmpl;
        struct mixer_limits_obj limits;
        struct mixer_curve_obj curve;
        struct mixer_reorder_obj reorder;
    } u;
};

// Objects of a page shown by its header only.
struct header_only_obj {
    struct guiLabel unused;
};

// Objects of the "Timers" page: one timer fills the screen, so one row of controls is in view.
struct timer_obj {
    struct guiScrollable scrollable;
    struct guiLabel name;
    struct guiTextSelect type;
    struct guiLabel switch_label;
    struct guiTextSelect src;
    struct guiLabel reset_label;
    struct guiButton reset_perm;
    struct guiLabel resetsw_label;
    struct guiTextSelect resetsrc;
    struct guiLabel start_label;
    struct guiTextSelect start;
    struct guiButton set_perm;
};

// Objects of the "Set permanent timer" page.
struct settimer_obj {
    struct guiLabel current;
    struct guiTextSelect unit;
    struct guiTextSelect amount;
    struct guiTextSelect mode;
    struct guiLabel entered;
    struct guiLabel result;
};

#define TRIM_PAGE_ROWS 8        // rows of the trim list and the trim editor in view at most

// Objects of the "Trims" page and of its editor.
struct trim_obj {
    struct guiLabel step_title;
    struct guiLabel pos_title;
    struct guiButton save;
    struct guiScrollable scrollable;
    struct guiButton input[TRIM_PAGE_ROWS];
    struct guiLabel label[TRIM_PAGE_ROWS];
    struct guiTextSelect select[TRIM_PAGE_ROWS];
    struct guiLabel button_name[TRIM_PAGE_ROWS];
};

#define MODEL_PAGE_ROWS 12      // rows of the model page's lists in view at most

// Objects of the "Model setup" page, its sub-screens and the load/save screen.
struct model_obj {
    struct guiScrollable scrollable;
    struct guiLabel label[MODEL_PAGE_ROWS];
    struct guiTextSelect select[MODEL_PAGE_ROWS];
    struct guiButton button[MODEL_PAGE_ROWS];
    struct guiKeyboard keyboard;
    struct guiListbox listbox;
    struct guiTextSelect icon_select;
    struct guiImage icon;
};

#define PAGE_LIST_ROWS 8        // rows of a settings list in view at most

// Objects of the transmitter settings page and of its calibration screens.
struct tx_configure_obj {
    struct guiScrollable scrollable;
    struct guiLabel title[PAGE_LIST_ROWS];
    struct guiLabel label[PAGE_LIST_ROWS];
    struct guiTextSelect value[PAGE_LIST_ROWS];
    struct guiButton button[PAGE_LIST_ROWS];
    struct guiLabel msg;
};

// Objects of the telemetry alarm page.
struct telemconfig_obj {
    struct guiScrollable scrollable;
    struct guiLabel idx[PAGE_LIST_ROWS];
    struct guiTextSelect name[PAGE_LIST_ROWS];
    struct guiTextSelect gtlt[PAGE_LIST_ROWS];
    struct guiTextSelect value[PAGE_LIST_ROWS];
    struct guiLabel msg;
};

#define TELEMTEST_MAX_HEADER 5
#define TELEMTEST_MAX_ITEMS 24
// Objects of the telemetry monitor: the header captions and the items of the rows in view.
struct telemtest_obj {
    struct guiLabel header[TELEMTEST_MAX_HEADER];
    struct guiScrollable scrollable;
    struct guiLabel item[TELEMTEST_MAX_ITEMS];
    struct guiLabel msg;
};

// Objects of the data-logger page.
struct datalog_obj {
    struct guiLabel remaining;
    struct guiScrollable scrollable;
    struct guiLabel label[PAGE_LIST_ROWS];
    struct guiTextSelect value[PAGE_LIST_ROWS];
    struct guiButton button[PAGE_LIST_ROWS];
};

// Objects of the channel monitor: two bars per row of its list.
#define CHANTEST_MAX_ROWS 8     // rows of the channel monitor in view at most
struct chantest_bar_obj {
    struct guiLabel name;
    struct guiLabel value;
    struct guiBarGraph bar;
};
struct chantest_obj {
    struct guiLabel arrow;
    struct guiScrollable scrollable;
    struct chantest_bar_obj bar[CHANTEST_MAX_ROWS][2];
};

// Objects of the range test, USB and about pages.
struct range_obj {
    struct guiLabel text;
};
struct usb_obj {
    struct guiLabel text;
};
struct about_obj {
    struct guiLabel address;
    struct guiLabel title;
    struct guiLabel version;
};

// Objects of the dialogs, which may open over any page.
struct dialog_obj {
    struct guiDialog dialog;
};

// All GUI objects of the screen: the dialogs', then the active page's. Zeroed on every page change.
struct page_gui_objs {
    struct dialog_obj dialog;
    union {
        struct menu_obj menu;
        struct splash_obj splash;
        struct main_obj mainpage;
        struct maincfg_obj maincfg;
        struct mainlayout_obj mainlayout;
        struct tglico_obj tglico;
        struct mixer_obj mixer;
        struct header_only_obj header_only;
        struct timer_obj timer;
        struct settimer_obj settimer;
        struct trim_obj trim;
        struct model_obj model;
        struct tx_configure_obj tx_configure;
        struct telemconfig_obj telemconfig;
        struct telemtest_obj telemtest;
        struct datalog_obj datalog;
        struct chantest_obj chantest;
        struct range_obj range;
        struct usb_obj usb;
        struct about_obj about;
    } u;
};
extern struct page_gui_objs gui_objs;

// Working state of the menu page: the remembered position of the menu on screen.
struct menu_page {
    u16 *current_selected;
};

// Working copy of one channel in the mixer pages, committed by PAGE_SaveMixerSetup.
#define MIXER_PAGE_MAX_MIXERS 10
#define MIXER_PAGE_LINK_MID 0x01 // link_curves: the mid-rate curve follows the high rate
#define MIXER_PAGE_LINK_LOW 0x02 // link_curves: the low-rate curve follows the high rate
struct mixer_page {
    u8 are_limits_changed;      // a limit edit waits to be applied on the next tick
    struct Mixer mixer[MIXER_PAGE_MAX_MIXERS];
    struct Limit limit;
    u8 channel;                 // output index 0..25
    u8 num_mixers;              // mixers in use in the copy, 1..10
    u8 num_complex_mixers;      // the count chosen on the complex screen
    u8 link_curves;             // MIXER_PAGE_LINK_...
    u32 cur_template;
    u8 cur_mixer;               // the copy the template screen edits
    u8 graph_mixer;             // the copy the XY graph plots
    u16 body_position;          // the template editor's row offset while a sub-screen covers it
    void (*edit_done)(void);    // set while the curve editor is open: rebuilds the screen it came from
    struct Mixer *edit_mixer;   // the copy whose curve the curve editor edits
    struct Curve edit_curve;    // the curve being edited
    u8 edit_point;              // the point the curve editor's value row edits
    u8 edit_sides;              // expo and deadband: 0 positive, 1 negative, 2 both sides
    u8 list[NUM_CHANNELS];      // the reorder screen's entries (0 beyond its count)
    u8 list_count;              // entries in use
    u8 list_max;                // most entries "+" may make (0: no "+" and "-")
    u8 list_selected;           // the entry the reorder screen moves
    u8 list_copy_pos;           // where "Copy To" copies the selected entry
    const char *(*list_text)(u8 entry);     // names an entry
    void (*list_done)(const u8 *list);      // takes the new list (NULL: rebuild the screen)
    char name[10];              // a virtual channel's name while the keyboard edits it
    int keyboard_result;
    s32 raw[NUM_SOURCES];       // inputs cached for the live graphs
};

// Working state of the main page: what each object shows now.
struct main_page {
    s16 battery;                // millivolts shown
    s32 elem[NUM_ELEMS];        // per element: the value last drawn (toggles: the icon shown, -1 none)
};

// Working state of the config page's sub-screens: the layout editor and the toggle icon chooser.
struct mainlayout_page {
    u16 selected_x, selected_y, selected_w, selected_h;
    s8 selected_for_move;       // element being moved; -1 none
    u8 long_press;
    u8 tglidx;                  // toggle element whose icons are chosen
    u8 tglicons[3];             // its icons on entry, for "Revert"
    s8 current_toggleicon;      // switch position whose icon is chosen
    u8 add_type;                // type the add row offers
    u8 delete_pending;          // element to delete at the next slow tick, plus 1; 0 none
    u16 delete_offset;          // list position to show after it
};

// Working state of the "Set permanent timer" page: values in ms.
struct settimer_page {
    s32 current;                // the timer's value when the page opened
    s32 new_value;              // what Exit stores
    u8 timer;                   // timer index 0..3
    u8 add;                     // mode: 0 "Set", 1 "Add"
    u8 unit;                    // unit being entered: 0 "Second", 1 "Minute", 2 "Hour"
    u8 amount[3];               // entered seconds, minutes, hours
};

// Working state of the trim editor: the trim being edited and its copy.
struct trim_page {
    u8 index;
    struct Trim trim;
};

#define MODEL_ICON_PATH_SIZE 24
// Working state of the "Model setup" page and of the load/save screen.
struct model_page {
    u8 file_action;             // row "File": 0 load, 1 copy, 2 template, 3 reset
    u8 last_power;              // transmit power chosen before a protocol without power amplifier
    char fixed_id[11];          // fixed-ID text being edited
    char name[24];              // model name being edited
    int kb_result;              // keyboard outcome: 1 done, 0 exit
    // Load/save screen:
    u8 ls_mode;                 // 0 load model, 1 copy to, 2 template, 3 icon, 4 layout
    u8 ls_count;                // entries listed
    u8 ls_layouts;              // layout files listed before the models (mode 4)
    u8 ls_type;                 // model type whose default icon "Default" previews
    s16 ls_selected;            // selected entry, 0-based (-1: none)
    char ls_icon[MODEL_ICON_PATH_SIZE]; // path of the icon previewed
    char ls_text[40];           // text of the entry being drawn
    void (*ls_return)(int page); // where the screen returns, called with -1
};

// Working state of the transmitter settings page: the calibration request and, while calibrating,
// the calibration as it was (restored on cancel).
struct tx_configure_page {
    u8 calibrate;                           // 2: start the calibration on the next tick
    struct StickCalibration calibration[NUM_STICKS];
};

// Working state of the telemetry monitor: the values last shown, and what each item in view shows.
struct telemtest_page {
    s32 last[TELEMID_LAST + 1];             // by value id
    u8 item_id[TELEMTEST_MAX_ITEMS];        // value id of each item in view; 0 for captions
    u8 num_items;                           // items in view
};

// Working state of the data-logger page.
struct datalog_page {
    u8 select_all;                          // the "Select" choice: 0 "None", 1 "All"
    unsigned remaining;                     // bytes left when last shown
    u32 next_check;                         // clock time of the next look at the bytes left
};

// Working state of the channel monitor.
enum { CHANTEST_MIXER_OUTPUT = 0, CHANTEST_STICK_INPUT = 1 };
struct chantest_page {
    s32 type;                   // CHANTEST_MIXER_OUTPUT or CHANTEST_STICK_INPUT
    void (*return_page)(int page); // where Exit goes instead of the menu (NULL: the menu)
    int return_val;             // its argument
    u8 num_bars;
    u8 source[NUM_CHANNELS];    // per bar: the source index it shows
    s16 pctvalue[NUM_CHANNELS]; // per bar: the percent value last shown
};

// Working state of the range test.
struct range_page {
    s32 testing;                // 1 while the power is lowered
    u8 old_power;               // Model.tx_power before the test
};

// The pages' private working state; each page initialises its member when it is entered.
union page_mem {
    struct menu_page menu_page;
    struct main_page main_page;
    struct mainlayout_page mainlayout_page;
    struct mixer_page mixer_page;
    struct settimer_page settimer_page;
    struct trim_page trim_page;
    struct model_page model_page;
    struct tx_configure_page tx_configure_page;
    struct telemtest_page telemtest_page;
    struct datalog_page datalog_page;
    struct chantest_page chantest_page;
    struct range_page range_page;
};
extern union page_mem pagemem;

// The shared label style that pages copy and adjust; PAGE_Init resets it.
extern struct LabelDesc labelDesc;

// ---- Framework ----

// A page's button handler: returns 1 when it consumed the event, 0 to leave it to the GUI toolkit.
typedef unsigned (*PageActionCb)(u32 button, u8 flags, void *data);

// Resets the framework, registers its button handler and shows the welcome page.
void PAGE_Init(void);
// Changes to page id with init argument arg; ignored while a sub-screen or dialog is modal or for an unknown id.
void PAGE_ChangeByID(int id, s8 arg);
void PAGE_Event(void);                  // runs the active page's periodic work (every 100 ms), if it has any
void PAGE_RemoveAllObjects(void);       // removes every GUI object and zeroes gui_objs; nothing when empty
u8 PAGE_SetModal(u8 value);             // sets the modal flag; returns the previous value
u8 PAGE_GetModal(void);                 // returns the modal flag
void PAGE_SetActionCB(PageActionCb callback); // installs the active page's button handler (NULL: none)
unsigned PAGE_ExitToMenuCB(u32 buttons, u8 flags, void *data); // action callback of pages whose Exit goes to the menu; 1 consumed
void PAGE_ShowHeader(const char *title); // shows title as the underlined header line
void PAGE_ShowHeader_ExitOnly(const char *title, void (*callback)(struct guiObject *obj, const void *data)); // nothing here: the header has no buttons
void PAGE_ShowHeader_SetLabel(const char *(*label_cb)(struct guiObject *obj, const void *data), void *data); // nothing here
void PAGE_RemoveHeader(void);           // nothing here: the header is removed with the other objects
const char *PAGE_GetName(int id);       // returns a page's name; "None" for ids 0 and 1 and unknown ids
int PAGE_GetStartPage(void);            // returns 1, the first page a quick-page selector offers
int PAGE_GetNumPages(void);             // returns the number of pages, 17
int PAGE_GetID(void);                   // returns the active page's id
int PAGE_IsValid(int id);               // returns 0 for pages that cannot be quick pages (mixer, welcome), else 1
// Opens the next (Up) or previous (Down) quick page on a long press; returns 1 when it took the event.
unsigned PAGE_QuickPage(u32 buttons, u8 flags, void *data);
void PAGE_ChangeQuick(int dir);         // moves around the ring of the main page and the filled quick-page slots
// Writes why telemetry cannot be shown into buffer and returns 0, or returns 1 when it is running.
int PAGE_TelemStateCheck(char *buffer, int length);
void PAGE_Test(void);                   // ends a running range test (before a power-off save, on low battery)
void PAGE_SaveMixerSetup(struct mixer_page *mp); // commits the mixer pages' working copy of a channel

// ---- Dialogs: one at a time, over any page ----

void PAGE_ShowSafetyDialog(void);       // opens or refreshes the safety dialog; starts the protocol once all is safe
void PAGE_ShowBindingDialog(u8 update_only); // opens (unless update_only) or refreshes the binding dialog
void PAGE_CloseBindingDialog(void);     // closes the binding dialog (which ends binding)
void PAGE_ShowWarning(const char *message); // a one-button warning (cut to 63 characters); ignored over a dialog
void PAGE_ShowModuleDialog(const char **names); // the missing-module warning; names: one slot per module, NULL if fitted
int PAGE_DialogVisible(void);           // returns 1 while a dialog is open
void PAGE_ShowLowBattDialog(void);      // opens the "Battery too low" warning unless a dialog is open
void PAGE_ShowResetPermTimerDialog(void *data, int timer); // asks whether to zero permanent timer 0..3
void PAGE_DialogReset(void);            // forgets the open dialog and the acknowledged unsafe sources (tests)

// ---- Menus (menus.cpp) ----

void PAGE_MenuInit(int page);           // shows the menu level/sub-menu of page (-1: the one left last)
void PAGE_MenuExit(void);               // remembers the selected row of the menu on screen
void PAGE_MenuReset(void);              // forgets the menu state (start-up, tests)

// ---- The pages (one module each) ----
// Each Init builds its page with the argument PAGE_ChangeByID was given, each Event refreshes its live
// values on the slow tick and each Exit saves what the page remembers; none can fail.

void PAGE_MainInit(int page);           // shows the main page (PAGEID_MAIN)
void PAGE_MainEvent(void);              // refreshes the main page's elements
void PAGE_MainExit(void);               // leaves the main page
void PAGE_MixerInit(int page);          // shows the mixer page (PAGEID_MIXER)
void PAGE_MixerEvent(void);             // refreshes the mixer page
void PAGE_MixerExit(void);              // leaves the mixer page
void PAGE_ModelInit(int page);          // shows the "Model setup" page (PAGEID_MODEL)
void PAGE_ModelEvent(void);             // refreshes the model page
void PAGE_ModelExit(void);              // leaves the model page
void PAGE_ModelReset(void);             // forgets the model page's remembered rows (start-up, tests)
void MODELPAGE_Config(void);            // the helicopter swash sub-screen of the model page
void MODELPROTO_Config(void);           // the protocol options sub-screen of the model page
void MODELTRAIN_Config(void);           // the PPM input / trainer sub-screen of the model page
// The load/save screen: mode 0 load model, 1 copy model to, 2 load template, 3 choose icon, 4 load
// layout; on leaving (chosen or not) it removes its objects, clears modal and calls return_cb(-1).
void MODELPage_ShowLoadSave(int mode, void (*return_cb)(int page));
void PAGE_TimerInit(int page);          // shows the timers page (PAGEID_TIMER)
void PAGE_TimerEvent(void);             // refreshes the timers page
void PAGE_TimerExit(void);              // leaves the timers page
void TIMERPAGE_Show(int page);          // the same as PAGE_TimerInit
void PAGE_TimerReset(void);             // forgets the timer page's remembered row (start-up, tests)
void PAGE_SetTimerInit(int page);       // shows the permanent-timer page of timer `page` (PAGEID_SETTIMER)
void PAGE_TelemconfigInit(int page);    // shows the telemetry alarm page (PAGEID_TELEMCFG)
void PAGE_TelemconfigEvent(void);       // refreshes the telemetry alarm page
void PAGE_TelemconfigExit(void);        // leaves the telemetry alarm page
void PAGE_TrimInit(int page);           // shows the trims page (PAGEID_TRIM)
void PAGE_TrimEvent(void);              // refreshes the trims page
void PAGE_TrimExit(void);               // leaves the trims page
void PAGE_TrimReset(void);              // forgets the trims page's remembered row (start-up, tests)
void PAGE_DatalogInit(int page);        // shows the data-logger page (PAGEID_DATALOG)
void PAGE_DatalogEvent(void);           // refreshes the data-logger page
void PAGE_DatalogExit(void);            // leaves the data-logger page
void PAGE_MainLayoutInit(int page);     // shows the "Main page config" page (PAGEID_MAINCFG)
void PAGE_MainLayoutEvent(void);        // refreshes the main page config page
void PAGE_MainLayoutExit(void);         // leaves the main page config page, remembering its row
void PAGE_TxConfigureInit(int page);    // shows the transmitter settings page (PAGEID_TXCFG)
void PAGE_TxConfigureEvent(void);       // refreshes the transmitter settings page
void PAGE_TxConfigureExit(void);        // leaves the transmitter settings page
void PAGE_TelemtestInit(int page);      // shows the telemetry monitor (PAGEID_TELEMMON)
void PAGE_TelemtestEvent(void);         // refreshes the telemetry monitor's values
void PAGE_TelemtestModal(void);         // nothing: the monitor has no modal sub-screen
// Brings up the telemetry monitor for a sounding alarm, unless a telemetry page is shown (refused
// while a page is modal or a dialog is open).
void PAGE_ShowTelemetryAlarm(void);
void PAGE_ChantestInit(int page);       // shows the channel monitor (PAGEID_CHANMON)
void PAGE_ChantestEvent(void);          // refreshes the channel monitor's bars
void PAGE_ChantestExit(void);           // leaves the channel monitor
void PAGE_RangeInit(int page);          // shows the range test page (PAGEID_RANGE)
void PAGE_RangeExit(void);              // leaves the range test page, ending a running test
void RANGE_test(int on);                // lowers the power to 100uW (1) or restores it (0); nothing when already so
void PAGE_AboutInit(int page);          // shows the about page (PAGEID_ABOUT)
void PAGE_USBInit(int page);            // shows the USB page (PAGEID_USB)
void PAGE_USBEvent(void);               // nothing: the USB page has no live values
void PAGE_USBExit(void);                // leaves the USB page
void PAGE_SplashInit(int page);         // shows the splash image and the version text, or the main page at once
void PAGE_SplashEvent(void);            // changes to the main page once the delay has passed (not behind a dialog)
void PAGE_SplashExit(void);             // nothing
