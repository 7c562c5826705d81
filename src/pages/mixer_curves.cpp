// The curve editor of one mixer of the template editor's copy: the points of a point curve, the
// two sides of an expo or deadband curve, or the pivot of the simple curves, with a graph of the
// curve. "Save" keeps the edit in the copy; Exit drops it.
#include <stdint.h>
#include <string.h>
#include "pages/mixer_page.h"
#include "misc.h"
#include "target.h"
#include "config/display.h"
#include "mixer/buttons.h"
#include "mixer/curves.h"
#include "mixer/mixer.h"

// Editing happens on a working curve in the page memory, and the mixer is touched only when
// keep_edit copies that curve back. MIXPAGE_EditCurves loads the working curve and builds rows to
// suit its type. The row callbacks both change a value and return its text, and pass each change
// to curve_changed, which keeps symmetric sides equal and redraws the graph. Leaving by Save or
// Exit goes through the callback given at the start.
static struct mixer_curve_obj *const cobj = &gui_objs.u.mixer.u.curve;
static struct mixer_page *const mp = &pagemem.mixer_page;

// SIDE_POS and SIDE_NEG match the points they edit, 0 and 1. SIDE_BOTH edits point 0 and has it
// copied to point 1.
enum { SIDE_POS = 0, SIDE_NEG = 1, SIDE_BOTH = 2 };
enum { ROW_SMOOTH, ROW_POINT, ROW_SIDES, ROW_VALUE };

static int is_point_curve(void)
{
    // A range test, so the point curve types must stay next to each other in the curve
    // enumeration.
    return mp->edit_curve.type >= CURVE_3POINT && mp->edit_curve.type <= CURVE_13POINT;
}

static int is_two_sided(void)
{
    return mp->edit_curve.type == CURVE_EXPO || mp->edit_curve.type == CURVE_DEADBAND;
}

// The point the value row edits.
static int value_index(void)
{
    if (is_point_curve())
        return mp->edit_point;
    // Simple curves and the positive or symmetric setting use point 0; only the negative side of a
    // two-sided curve uses point 1.
    return is_two_sided() && mp->edit_sides == SIDE_NEG ? 1 : 0;
}

static void curve_changed(void)
{
    // The copy comes before the redraws so that the graph shows both sides already equal. It also
    // means that switching to symmetric replaces the negative side with the positive one.
    if (mp->edit_sides == SIDE_BOTH && is_two_sided())
        mp->edit_curve.points[1] = mp->edit_curve.points[0];
    GUI_Redraw(&cobj->graph.header);
    GUI_Redraw(&cobj->name.header);
    GUI_Redraw(&cobj->type.header);
    for (int i = 0; i < 3; i++)
        GUI_Redraw(&cobj->value[i].header);
}

static const char *name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return CURVE_GetName(tempstring, &mp->edit_curve);
}

static const char *type_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    int changed = 0;
    // The choice is limited to point curves, so the rows built when the editor opened still fit
    // after a change.
    mp->edit_curve.type = GUI_TextSelectHelper(mp->edit_curve.type, CURVE_3POINT, CURVE_13POINT, dir, 1, 1, &changed);
    if (changed) {
        int n = CURVE_NumPoints(&mp->edit_curve);
        // A shorter curve may no longer have the selected point: going from 13 points to 3 moves
        // index 12 to 2, keeping the value row inside the curve.
        if (mp->edit_point >= n)
            mp->edit_point = (u8)(n - 1);
        curve_changed();
    }
    return CURVE_GetName(tempstring, &mp->edit_curve);
}

static const char *row_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    struct Curve *c = &mp->edit_curve;
    int changed = 0;
    switch ((int)(uintptr_t)data) {
    case ROW_SMOOTH:
        // Either direction flips the setting; a direction of 0 only asks for the text.
        if (dir) {
            c->smooth = !c->smooth;
            changed = 1;
        }
        tempstring_cpy(c->smooth ? "Yes" : "No");
        break;
    case ROW_POINT:
        mp->edit_point = (u8)GUI_TextSelectHelper(mp->edit_point, 0, CURVE_NumPoints(c) - 1, dir, 1, 1, &changed);
        // The point is stored counting from zero and shown counting from one.
        tfp_sprintf(tempstring, "%d", mp->edit_point + 1);
        break;
    case ROW_SIDES: {
        static const char sides[3][10] = {"Pos", "Neg", "Symmetric"};
        mp->edit_sides = (u8)GUI_TextSelectHelper(mp->edit_sides, SIDE_POS, SIDE_BOTH, dir, 1, 1, &changed);
        tempstring_cpy(sides[mp->edit_sides]);
        break;
    }
    case ROW_VALUE: {
        int i = value_index();
        if (c->type == CURVE_DEADBAND) {
            // Deadband values run from 0 to 255 in tenths, but the points are signed bytes. A
            // value of 200 is stored as -56, read back through the unsigned cast as 200 and shown
            // as 20.0.
            int v = GUI_TextSelectHelper((u8)c->points[i], 0, 255, dir, 1, 5, &changed);
            c->points[i] = (s8)(u8)v;
            tfp_sprintf(tempstring, "%d.%d", v / 10, v % 10);
        } else {
            c->points[i] = (s8)GUI_TextSelectHelper(c->points[i], -100, 100, dir, 1, 5, &changed);
            tfp_sprintf(tempstring, "%d", c->points[i]);
        }
        break;
    }
    default:
        return "";
    }
    // All rows share this exit, so a change in any of them refreshes the graph and the other rows.
    // Changing the point, for instance, gives the value row a new number to show.
    if (changed)
        curve_changed();
    return tempstring;
}

static s32 graph_cb(s32 x, void *data)
{
    (void)data;
    // For an inverted source the graph is mirrored, so it shows the curve against the source
    // before inversion: at 4000 the curve is evaluated at -4000.
    return CURVE_Evaluate(mp->edit_mixer && SRC_IS_INV(mp->edit_mixer->src) ? -x : x, &mp->edit_curve);
}

static u8 points_cb(s16 *x, s16 *y, u8 pos, void *data)
{
    (void)data;
    // Returning 0 ends the list of markers, and for other curve types there are none.
    if (!is_point_curve())
        return 0;
    int n = CURVE_NumPoints(&mp->edit_curve);
    if (pos >= n)
        return 0;
    *x = (s16)(-10000 + pos * 20000 / (n - 1));
    *y = (s16)(mp->edit_curve.points[pos] * 100);
    return 1;
}

// Copies the edit into the mixer it came from.
static void keep_edit(void)
{
    if (mp->edit_sides == SIDE_BOTH && is_two_sided())
        mp->edit_curve.points[1] = mp->edit_curve.points[0];
    if (mp->edit_mixer)
        mp->edit_mixer->curve = mp->edit_curve;
}

static void leave(void)
{
    void (*done)(void) = mp->edit_done;
    // The callback is cleared before it is called, so a second call to leave does nothing and the
    // callback is free to open another editor that sets its own.
    mp->edit_done = NULL;
    if (done)
        done();
}

static void save_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    // The edit must be copied before leaving, as the callback may go on to use the mixer.
    keep_edit();
    leave();
}

static unsigned curve_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        // Only the first press of Exit leaves; repeats while it is held are taken without effect.
        // The working curve is dropped simply by not copying it.
        if (flags & BUTTON_PRESS)
            leave();
        return 1;
    }
    // A long Enter stores the setup from inside the editor. keep_edit must come first, or the
    // steps after it would work with the curve as it was before the edit.
    if (buttons == BUTTON_MASK(BUT_ENTER) && (flags & BUTTON_LONGPRESS)) {
        keep_edit();
        mixpage_sync();
        PAGE_SaveMixerSetup(mp);
        mixpage_swallow_release();
        return 1;
    }
    return 0;
}

// The mixer must not be null and must stay valid until the editor is left, because its address is
// kept for writing the curve back. The callback may be null.
void MIXPAGE_EditCurves(struct Mixer *mixer, void (*done)(void))
{
    GUI_SelectionNotify(NULL);
    PAGE_SetActionCB(curve_action);
    PAGE_RemoveAllObjects();
    mp->edit_mixer = mixer;
    mp->edit_done = done;
    mp->edit_curve = mixer->curve;
    mp->edit_point = 0;
    mp->edit_sides = SIDE_POS;
    // Equal sides open as symmetric, so one edit moves both. The curve must already be loaded
    // here, since is_two_sided looks at its type.
    if (is_two_sided() && mp->edit_curve.points[0] == mp->edit_curve.points[1])
        mp->edit_sides = SIDE_BOTH;

    u8 hh = Display.metrics.header_height, ls = Display.metrics.line_space, h = Display.metrics.line_height;
    const struct LabelDesc *sel = &Display.font[TEXTSEL_FONT];
    // Only point curves can change their type here; for the others the same place holds a plain
    // name.
    if (is_point_curve())
        GUI_CreateTextSelectPlate(&cobj->type, 0, 0, 60, hh - 1, sel, NULL, type_cb, NULL);
    else
        GUI_CreateLabelBox(&cobj->name, 0, 0, 60, hh - 1, &labelDesc, name_cb, NULL, NULL);
    GUI_CreateButtonPlateText(&cobj->save, 68, 0, 60, Display.metrics.header_widget_height,
                              &Display.font[BUTTON_FONT], NULL, save_press, "Save");
    // The colours are changed in a copy, because labelDesc is shared by the labels below.
    struct LabelDesc line = labelDesc;
    line.fill_color = line.outline_color = 0xffff;
    GUI_CreateRect(&cobj->line, 0, hh - 1, LCD_WIDTH, 1, &line);

    int y = hh;
    // Counts the value selectors made so far, so they fill the array without gaps: a point curve
    // uses three, a two-sided curve two and a simple curve one.
    int n = 0;
    if (is_point_curve()) {
        GUI_CreateLabelBox(&cobj->label[0], 0, y, 38, h, &labelDesc, NULL, NULL, "Smooth");
        GUI_CreateTextSelectPlate(&cobj->value[n++], 39, y, 35, h, sel, NULL, row_cb, (void *)(uintptr_t)ROW_SMOOTH);
        y += ls;
        GUI_CreateLabelBox(&cobj->label[1], 0, y, 49, h, &labelDesc, NULL, NULL, "Point");
        GUI_CreateTextSelectPlate(&cobj->value[n++], 50, y, 24, h, sel, NULL, row_cb, (void *)(uintptr_t)ROW_POINT);
        y += ls;
    } else if (is_two_sided()) {
        GUI_CreateLabelBox(&cobj->label[0], 0, y, 74, h, &labelDesc, NULL, NULL, "Pos/Neg");
        y += ls;
        GUI_CreateTextSelectPlate(&cobj->value[n++], 0, y, 74, h, sel, NULL, row_cb, (void *)(uintptr_t)ROW_SIDES);
        y += ls;
    }
    GUI_CreateLabelBox(&cobj->label[2], 0, y, 74, h, &labelDesc, NULL, NULL, "Value");
    y += ls;
    // The value row is made last for each curve type and takes the next free slot.
    GUI_CreateTextSelectPlate(&cobj->value[n], 0, y, 74, h, sel, NULL, row_cb, (void *)(uintptr_t)ROW_VALUE);
    // The graph starts at x 77, just right of the 74 pixel wide rows, and both axes cover -100 to
    // 100 percent.
    GUI_CreateXYGraph(&cobj->graph, 77, Display.metrics.line_height, 50, 50, -10000, -10000, 10000, 10000, 0, 0,
                      graph_cb, points_cb, NULL, NULL);
    GUI_SetSelected(&cobj->value[0].header);
}
