// The dialogs that open over any page: the start-up safety check, the binding progress, warnings
// (low battery, missing radio modules) and the permanent-timer reset question. They are the toolkit's
// modal dialogs, created in the dialog part of gui_objs; one dialog is open at a time, and every
// opener first looks whether one is.
#include <string.h>
#include "pages/pages.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "services/timer.h"

// Keeps one pointer to the open dialog and its kind, and lets the closing callbacks act on the
// protocol, the safety mask or the timers. The safety and binding openers can be called
// repeatedly: they rebuild the text, compare its CRC with the last one and redraw just on a
// change. The texts stand in static buffers because the dialog outlives the call that opened it.
// Accepting a safety warning masks one source, and once none is left the protocol is started.
#define DLG_TEXT_SIZE 64
static struct guiObject *dialog;
static enum { DLG_WARNING, DLG_SAFETY, DLG_BINDING, DLG_PERMTIMER } dialog_kind;
static u32 dialogcrc;
static u64 safety_enabled = ~(u64)0;    // sources whose unsafe position is still reported
static char dlg_string[DLG_TEXT_SIZE];
static char safety_text[DLG_TEXT_SIZE];
static char bind_text[DLG_TEXT_SIZE];
static char permtimer_text[DLG_TEXT_SIZE];
static int permtimer_index;         // timer the reset question is about

// The open dialog. It is gone when the toolkit no longer has it open: a page that removed every
// object took it along, or the toolkit was reset.
static struct guiObject *open_dialog(void)
{
    // The pointer alone does not prove that the dialog is still open, so its used flag and its
    // being the modal object are both checked before it is returned.
    if (dialog && (!(dialog->flags & OBJ_USED) || GUI_IsModal() != dialog))
        dialog = NULL;
    return dialog;
}

void PAGE_DialogReset(void)
{
    dialog = NULL;
    dialogcrc = 0;
    safety_enabled = ~(u64)0;
}

int PAGE_DialogVisible(void) { return open_dialog() != NULL; }

static void closed(u8 result, void *data)
{
    (void)result;
    (void)data;
    dialog = NULL;
}

// ---- Safety ----

static unsigned lowest_bit(u64 mask)
{
    // The mask must not be 0 or the loop would not end; both callers test that first. For binary
    // 1100 the result is 2.
    unsigned i = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        i++;
    }
    return i;
}

static const char *safety_string_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    u64 unsafe = PROTOCOL_CheckSafe() & safety_enabled;
    safety_text[0] = 0;
    if (!unsafe)
        return safety_text;
    unsigned i = lowest_bit(unsafe);
    // Bit 0 stands for the throttle: its source is the channel the protocol maps it to, plus one.
    // The other bits are source numbers as they stand. Model.safety is indexed by the bit, not by
    // the mapped source.
    unsigned src = i == 0 ? (unsigned)PROTOCOL_MapChannel(INP_THROTTLE, NUM_INPUTS + 2) + 1 : i;
    s32 v = MIXER_GetSourceVal(src, APPLY_SAFETY) / 100;
    int safe = Model.safety[i] == SAFE_MIN ? -100 : Model.safety[i] == SAFE_MAX ? 100 : 0;
    char name[INPUT_NAME_SIZE];
    tfp_snprintf(safety_text, sizeof(safety_text), "%s is %d%%,\nsafe value = %d%%",
                 INPUT_SourceName(name, src), (int)v, safe);
    return safety_text;
}

static void safety_confirm(void)
{
    // Restoring the full mask limits an acceptance to this round, so a later check can report the
    // same sources again.
    safety_enabled = ~(u64)0;
    PROTOCOL_Init(1);
}

static void safety_ok(u8 result, void *data)
{
    (void)data;
    dialog = NULL;
    if (!result)
        return;
    // With bits 1 and 3 unsafe, one OK masks bit 1; bit 3 remains, so nothing is confirmed and the
    // next PAGE_ShowSafetyDialog opens the dialog for source 3. A second OK leaves no bit and
    // confirms.
    u64 unsafe = PROTOCOL_CheckSafe() & safety_enabled;
    if (unsafe)
        safety_enabled &= ~((u64)1 << lowest_bit(unsafe));
    if (!(PROTOCOL_CheckSafe() & safety_enabled))
        safety_confirm();
}

void PAGE_ShowSafetyDialog(void)
{
    u64 unsafe = PROTOCOL_CheckSafe() & safety_enabled;
    if (!open_dialog()) {
        if (!unsafe) {
            safety_confirm();
            return;
        }
        dialogcrc = 0;
        safety_text[0] = 0;
        dialog = GUI_CreateDialog(&gui_objs.dialog.dialog, 2, 5, 124, 54, NULL, safety_string_cb, safety_ok, dtOk,
                                  NULL);
        dialog_kind = DLG_SAFETY;
        return;
    }
    if (dialog_kind != DLG_SAFETY)
        return;         // another dialog first
    if (!unsafe) {
        // No source is unsafe any more: the zero result keeps safety_ok from masking anything, and
        // the confirmation follows here.
        DialogClose(dialog, 0);
        safety_confirm();
        return;
    }
    // Called to refresh safety_text for the CRC; neither argument is used.
    safety_string_cb(NULL, NULL);
    u32 crc = Crc(safety_text, (u32)strlen(safety_text));
    if (crc != dialogcrc)
        GUI_Redraw(dialog);
    dialogcrc = crc;
}

// ---- Binding ----

static void bind_ok(u8 result, void *data)
{
    (void)result;
    (void)data;
    dialog = NULL;
    PROTOCOL_SetBindState(0);
}

void PAGE_ShowBindingDialog(u8 update_only)
{
    // An open dialog must be the binding one to go on; with none open, update_only forbids
    // creating it.
    if (open_dialog() ? dialog_kind != DLG_BINDING : update_only)
        return;
    char name[10];
    strlcpy(name, Model.name, sizeof(name));
    int n = tfp_snprintf(bind_text, sizeof(bind_text), "Binding %s...\nPress ENT to stop", name);
    s32 left = PROTOCOL_Binding();
    // At -1 no time is shown. Otherwise the value is cut to whole seconds, 4999 giving 4; the
    // check on n keeps the append inside the buffer.
    if (left != -1 && n >= 0 && n < (int)sizeof(bind_text))
        tfp_snprintf(bind_text + n, sizeof(bind_text) - (size_t)n, "\n%d seconds left", (int)(left / 1000));
    u32 crc = Crc(bind_text, (u32)strlen(bind_text));
    if (open_dialog()) {
        if (crc != dialogcrc)
            GUI_Redraw(dialog);
    } else {
        dialog = GUI_CreateDialog(&gui_objs.dialog.dialog, 2, 2, 124, 60, NULL, NULL, bind_ok, dtOk, bind_text);
        dialog_kind = DLG_BINDING;
    }
    dialogcrc = crc;
}

void PAGE_CloseBindingDialog(void)
{
    if (open_dialog() && dialog_kind == DLG_BINDING)
        DialogClose(dialog, 0);
}

// ---- Warnings ----

void PAGE_ShowWarning(const char *message)
{
    if (open_dialog())
        return;
    // Copied because the caller's text may be a local, as in PAGE_ShowModuleDialog; anything
    // beyond 63 characters is cut.
    strlcpy(dlg_string, message, sizeof(dlg_string));
    dialog = GUI_CreateDialog(&gui_objs.dialog.dialog, 5, 5, 118, 54, NULL, NULL, closed, dtOk, dlg_string);
    dialog_kind = DLG_WARNING;
}

void PAGE_ShowModuleDialog(const char **names)
{
    char text[DLG_TEXT_SIZE];
    // The MODULE_MULTIMOD entry takes precedence. Otherwise the first non-null name in index order
    // is shown, followed by dots when there are more.
    if (names[MODULE_MULTIMOD]) {
        tfp_snprintf(text, sizeof(text), "Missing Modules:\n%s", names[MODULE_MULTIMOD]);
    } else {
        int first = -1, count = 0;
        for (int m = 0; m < MODULE_MULTIMOD; m++)
            if (names[m]) {
                if (first < 0)
                    first = m;
                count++;
            }
        tfp_snprintf(text, sizeof(text), "Missing Modules:\n %s%s", first >= 0 ? names[first] : "",
                     count > 1 ? " ..." : "");
    }
    PAGE_ShowWarning(text);
}

void PAGE_ShowLowBattDialog(void)
{
    PAGE_ShowWarning("Battery too low,\ncan't save!");
}

// ---- Permanent timer ----

static void permtimer_done(u8 result, void *data)
{
    (void)data;
    dialog = NULL;
    if (!result)
        return;
    Model.timer[permtimer_index].val = 0;
    TIMER_Init();
}

void PAGE_ShowResetPermTimerDialog(void *data, int timer)
{
    (void)data;
    if (open_dialog() || timer < 0 || timer >= NUM_TIMERS)
        return;
    // Kept for permtimer_done, which runs when the question is answered. The text counts from 1,
    // so timer 0 appears as 1.
    permtimer_index = timer;
    tfp_snprintf(permtimer_text, sizeof(permtimer_text), "Do you really want\nto reset the\n permanent timer %d?",
                 timer + 1);
    dialog = GUI_CreateDialog(&gui_objs.dialog.dialog, 2, 2, 124, 60, NULL, NULL, permtimer_done, dtOkCancel,
                              permtimer_text);
    dialog_kind = DLG_PERMTIMER;
}
