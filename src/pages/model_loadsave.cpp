// The load/save screen of the model pages: a list of model files to load or to copy the model to,
// of templates, of layouts (and models, whose layout can be taken), or the icon chooser with its
// preview. Entries are read from the file system when they are drawn; nothing is kept but counts.
#include <string.h>
#include <strings.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"

#define MAX_MODELS 200
#define ICON_PREFIX "modelico/"
#define ICON_NAME_CMP 13        // characters of a file name compared with the model's icon
#define ICON_X 46
#define ICON_Y 27
#define ICON_W 52
#define ICON_H 36

enum { LS_LOAD = 0, LS_COPY, LS_TEMPLATE, LS_ICON, LS_LAYOUT };

static struct model_obj *const objs = &gui_objs.u.model;
static struct model_page *const mp = &pagemem.model_page;

static const char *dir_of(int mode)
{
    return mode == LS_TEMPLATE ? "template" : mode == LS_ICON ? "modelico" : "layout";
}

static const char *ext_of(int mode)
{
    return mode == LS_ICON ? ".bmp" : ".ini";
}

static int has_ext(const char *name, const char *ext)
{
    size_t n = strlen(name), e = strlen(ext);
    return n > e && strcasecmp(name + n - e, ext) == 0;
}

// Finds the idx-th file (from 0) of the mode's directory with its extension, in directory order;
// returns 1 with its name in name[13], 0 when there is no such file. idx < 0 counts them instead
// and returns the count.
static int dir_entry(int mode, int idx, char *name)
{
    char buf[13];
    int count = 0, found = 0;
    if (!FS_OpenDir(dir_of(mode)))
        return 0;
    while (FS_ReadDir(buf)) {
        if (!has_ext(buf, ext_of(mode)))
            continue;
        if (idx >= 0 && count == idx) {
            strlcpy(name, buf, 13);
            found = 1;
            break;
        }
        count++;
    }
    FS_CloseDir();
    return idx < 0 ? count : found;
}

static void model_path(char *path, int size, int n)
{
    tfp_snprintf(path, size, "models/model%d.ini", n);
}

// Number of model entries: the files model1.ini, model2.ini, ... up to the first missing number,
// which is listed too when with_new is set (so that a model can be loaded or copied there as a new
// one); at most 200 in all.
static int count_models(int with_new)
{
    char path[32];
    int n = 1;
    for (; n <= MAX_MODELS; n++) {
        model_path(path, sizeof(path), n);
        if (!fexists(path))
            return with_new ? n : n - 1;
    }
    return MAX_MODELS;
}

// INI handler: takes the first top-level "name" or "template" and stops at the first section.
static int name_handler(void *user, const char *section, const char *name, const char *value)
{
    if (section[0])
        return -1;
    if (strcasecmp(name, "name") == 0 || strcasecmp(name, "template") == 0) {
        strlcpy((char *)user, value, sizeof(mp->ls_text));
        return -1;
    }
    return 1;
}

// Writes "%d: %s" with the file's name or "NONE" into mp->ls_text.
static const char *file_text(int number, const char *path)
{
    char value[sizeof(mp->ls_text)];
    value[0] = 0;
    CONFIG_IniParse(path, name_handler, value);
    tfp_snprintf(mp->ls_text, sizeof(mp->ls_text), "%d: %s", number, value[0] ? value : "NONE");
    return mp->ls_text;
}

static const char *model_text(int n)
{
    if (n == CONFIG_GetCurrentModel()) {
        tfp_snprintf(mp->ls_text, sizeof(mp->ls_text), "%d: %s%s", n, Model.name,
                     CONFIG_IsModelChanged() ? " (unsaved)" : "");
        return mp->ls_text;
    }
    char path[32];
    model_path(path, sizeof(path), n);
    return file_text(n, path);
}

static const char *entry_text(u8 idx, void *data)
{
    (void)data;
    int mode = mp->ls_mode;
    if (mode == LS_LOAD || mode == LS_COPY)
        return model_text(idx + 1);
    if (mode == LS_LAYOUT && idx >= mp->ls_layouts) {
        int n = idx - mp->ls_layouts + 1;
        model_text(n);
        size_t len = strlen(mp->ls_text);
        strlcpy(mp->ls_text + len, "(M)", sizeof(mp->ls_text) - len);
        return mp->ls_text;
    }
    char name[13], path[32];
    if (!dir_entry(mode, idx, name))
        return "Unknown";
    tfp_snprintf(path, sizeof(path), "%s/%s", dir_of(mode), name);
    return file_text(idx + 1, path);
}

// Leaves the screen: back to the caller, which rebuilds its own screen.
static void leave(void)
{
    void (*ret)(int) = mp->ls_return;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    if (ret)
        ret(-1);
}

static void load_model(int n)
{
    if (n == CONFIG_GetCurrentModel())
        return;
    CONFIG_SaveModelIfNeeded();
    PROTOCOL_DeInit();
    CONFIG_ReadModel((u8)n);
    CONFIG_SaveTxIfNeeded();    // it holds the current model number
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}

static void choose(int idx)
{
    char name[13], path[32];
    switch (mp->ls_mode) {
    case LS_LOAD:
        load_model(idx + 1);
        break;
    case LS_COPY:
        CONFIG_WriteModel((u8)(idx + 1));
        CONFIG_ReadModel((u8)(idx + 1));
        break;
    case LS_TEMPLATE:
        if (dir_entry(LS_TEMPLATE, idx, name))
            CONFIG_ReadTemplate(name);
        break;
    case LS_ICON:
        if (idx == 0)
            Model.icon[0] = 0;
        else if (dir_entry(LS_ICON, idx - 1, name))
            CONFIG_ParseIconName(Model.icon, name);
        break;
    case LS_LAYOUT:
        if (idx >= mp->ls_layouts) {
            model_path(path, sizeof(path), idx - mp->ls_layouts + 1);
            CONFIG_ReadLayout(path);
        } else if (dir_entry(LS_LAYOUT, idx, name)) {
            tfp_snprintf(path, sizeof(path), "layout/%s", name);
            CONFIG_ReadLayout(path);
        }
        break;
    default:
        break;
    }
    leave();
}

static void list_select_cb(struct guiObject *obj, u16 selected, void *data)
{
    (void)obj;
    (void)data;
    mp->ls_selected = (s16)selected;
}

static void list_choose_cb(struct guiObject *obj, u16 selected, void *data)
{
    (void)obj;
    (void)data;
    choose(selected);
}

// ---- Icons ----

static void update_icon(void)
{
    char name[13];
    if (mp->ls_selected > 0 && dir_entry(LS_ICON, mp->ls_selected - 1, name))
        tfp_snprintf(mp->ls_icon, sizeof(mp->ls_icon), "%s%s", ICON_PREFIX, name);
    else
        strlcpy(mp->ls_icon, CONFIG_GetIcon(mp->ls_type), sizeof(mp->ls_icon));
}

static const char *icon_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    int changed = 0;
    mp->ls_selected = (s16)GUI_TextSelectHelper(mp->ls_selected, 0, mp->ls_count - 1, dir, 1, 1, &changed);
    if (changed) {
        update_icon();
        GUI_ChangeImage(&objs->icon, mp->ls_icon, 0, 0);
    }
    if (mp->ls_selected == 0 || !dir_entry(LS_ICON, mp->ls_selected - 1, mp->ls_text))
        return "Default";
    char *dot = strrchr(mp->ls_text, '.');
    if (dot)
        *dot = 0;
    return mp->ls_text;
}

static void icon_press_cb(struct guiObject *obj, void *data)
{
    (void)obj;
    (void)data;
    choose(mp->ls_selected);
}

// The entry of the model's icon: its file name (after "modelico/") compared in its first characters.
static int current_icon_entry(void)
{
    if (strncasecmp(Model.icon, ICON_PREFIX, strlen(ICON_PREFIX)) != 0)
        return 0;
    const char *icon = Model.icon + strlen(ICON_PREFIX);
    char name[13];
    for (int i = 0; dir_entry(LS_ICON, i, name); i++)
        if (strncasecmp(name, icon, ICON_NAME_CMP) == 0)
            return i + 1;
    return 0;
}

// ---- The screen ----

static unsigned loadsave_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT) ||
        (mp->ls_mode == LS_LAYOUT && (buttons == BUTTON_MASK(BUT_LEFT) || buttons == BUTTON_MASK(BUT_RIGHT)))) {
        leave();
        return 1;
    }
    return 0;
}

void MODELPage_ShowLoadSave(int mode, void (*return_cb)(int page))
{
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_SetActionCB(loadsave_action);
    if (mode < LS_LOAD || mode > LS_LAYOUT)
        mode = LS_LOAD;
    mp->ls_mode = (u8)mode;
    mp->ls_return = return_cb;
    mp->ls_type = (u8)Model.type;
    mp->ls_layouts = 0;
    PAGE_ShowHeader(mode == LS_COPY ? "Press ENT to copy to" : "Press ENT to load");
    u8 top = Display.metrics.header_height;
    int count = 0, selected = 0;
    char name[13];
    switch (mode) {
    case LS_LOAD:
        count = count_models(1);
        selected = CONFIG_GetCurrentModel() - 1;
        break;
    case LS_COPY:
        count = count_models(1);
        selected = -1;
        break;
    case LS_TEMPLATE:
        count = dir_entry(LS_TEMPLATE, -1, NULL);
        break;
    case LS_ICON:
        count = 1 + dir_entry(LS_ICON, -1, NULL);
        selected = current_icon_entry();
        break;
    default:
        count = dir_entry(LS_LAYOUT, -1, NULL);
        if (count > 255 - MAX_MODELS)
            count = 255 - MAX_MODELS;
        mp->ls_layouts = (u8)count;
        for (int i = 0; i < count && dir_entry(LS_LAYOUT, i, name); i++)
            if (strcasecmp(name, "default.ini") == 0)
                selected = i;
        count += count_models(0);
        break;
    }
    if (count > 255)
        count = 255;
    if (selected >= count)
        selected = count - 1;
    mp->ls_count = (u8)count;
    mp->ls_selected = (s16)selected;
    if (mode == LS_ICON) {
        update_icon();
        GUI_CreateTextSelectPlate(&objs->icon_select, 10, top, 108, Display.metrics.line_height,
                                  &Display.font[TEXTSEL_FONT], icon_press_cb, icon_cb, NULL);
        GUI_CreateImage(&objs->icon, ICON_X, ICON_Y, ICON_W, ICON_H, mp->ls_icon);
        GUI_SetSelected(&objs->icon_select.header);
        return;
    }
    GUI_CreateListBoxPlateText(&objs->listbox, 0, top, LCD_WIDTH, LCD_HEIGHT - top, (u8)count, (s16)selected,
                               &labelDesc, LISTBOX_VERTICAL, entry_text, list_select_cb, list_choose_cb, NULL);
    GUI_SetSelected(&objs->listbox.header);
}
