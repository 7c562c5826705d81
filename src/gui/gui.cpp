// GUI object list, drawing and incremental redraw, selection, button navigation and touch dispatch.
#include "gui/gui_int.h"
#include "target.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"

// Keeps the objects of a page in one linked list whose order decides drawing, navigation and what
// a modal object covers. Changes mark objects OBJ_DIRTY or raise FullRedraw, and GUI_RefreshScreen
// later turns those marks into drawing. Button and touch handlers share objSELECTED and
// objTOUCHED: a press sets the touched object and GUI_TouchRelease completes the action. The
// records belong to the callers; this code links and unlinks them without allocating or freeing.
// Scrollables hold a second list of children, which drawing and touch enter recursively.
static struct guiObject *objHEAD;
static struct guiObject *objSELECTED;
static struct guiObject *objTOUCHED;
// The dialog button that Exit triggers, and Enter too when nothing is selected.
static struct guiObject *objModalButton;
static struct guiObject *objDIALOG;
static void (*select_notify)(struct guiObject *obj);
static u8 FullRedraw;                   // 0 nothing pending, 1 everything unless a dialog is open, 2 everything
static u8 nav_pressed;                  // objTOUCHED was pressed by a navigation button
// The box of the dialog last drawn, copied because its record may be gone or reused when the area
// is repainted.
static struct {
    u8 valid;
    u16 x, y, w, h;
} dialog_area;
static struct guiObject **connect_head = &objHEAD;   // where GUI_Create... links new objects
static struct buttonAction button_action;
static struct buttonAction button_modalaction;

static unsigned handle_buttons(u32 button, u8 flags, void *data);
static unsigned handle_modalbuttons(u32 button, u8 flags, void *data);

// Forgets the objects without visiting them, so their OBJ_USED flags stay as they were. The button
// callbacks are unregistered first, so they cannot run on the emptied state.
void GUI_Reset(void)
{
    BUTTON_UnregisterCallback(&button_action);
    BUTTON_UnregisterCallback(&button_modalaction);
    objHEAD = objSELECTED = objTOUCHED = objModalButton = objDIALOG = NULL;
    connect_head = &objHEAD;
    select_notify = NULL;
    FullRedraw = 0;
    nav_pressed = 0;
    dialog_area.valid = 0;
}

// Objects created after this call go into the given list, and are flagged OBJ_SCROLLABLE by
// connect_object. The caller has to pass NULL when done, or later page objects would land among
// the children.
void gui_connect_into(struct guiObject **head)
{
    connect_head = head ? head : &objHEAD;
}

// Appends at the tail, so creation order is list order. It has to follow gui_init_object, which
// assigns the flags and would wipe the ones added here.
void connect_object(struct guiObject *obj)
{
    obj->next = NULL;
    obj->flags |= OBJ_USED | OBJ_DIRTY;
    if (connect_head != &objHEAD)
        obj->flags |= OBJ_SCROLLABLE;
    if (!*connect_head) {
        *connect_head = obj;
        return;
    }
    struct guiObject *ptr = *connect_head;
    while (ptr->next)
        ptr = ptr->next;
    ptr->next = obj;
}

u8 gui_get_full_redraw(void) { return FullRedraw; }
void gui_set_full_redraw(u8 value) { FullRedraw = value; }

u8 gui_full_redraw_pending(void) { return FullRedraw ? 1 : 0; }
struct guiObject *gui_dialog(void) { return objDIALOG; }
struct guiObject *gui_touched(void) { return objTOUCHED; }
struct guiObject *gui_first_object(void) { return objHEAD; }
void gui_set_selected_raw(struct guiObject *obj) { objSELECTED = obj; }

void gui_set_dialog(struct guiObject *dialog, struct guiObject *default_button)
{
    objDIALOG = dialog;
    objModalButton = default_button;
}

// Leaves obj->next as it was, so after a removal the pointer may lead to objects that are no
// longer linked; loops that remove must read the list again.
void gui_unlink(struct guiObject **head, struct guiObject *obj)
{
    obj->flags &= ~OBJ_USED;
    if (*head == obj) {
        *head = obj->next;
        return;
    }
    for (struct guiObject *ptr = *head; ptr; ptr = ptr->next) {
        if (ptr->next == obj) {
            ptr->next = obj->next;
            return;
        }
    }
}

void gui_text_size(const char *str, u16 *w, u16 *h)
{
    LCD_GetStringDimensions(str, w, h);
}

void gui_print(int x, int y, const char *str)
{
    LCD_PrintStringXY(x < 0 ? 0 : x, y < 0 ? 0 : y, str);
}

// ---- Removing ----

void GUI_RemoveObj(struct guiObject *obj)
{
    // Makes a repeated removal harmless, for instance when a parent has already taken its child
    // along.
    if (!obj || !(obj->flags & OBJ_USED))
        return;
    switch (obj->Type) {
    case Dialog:
        GUI_HandleModalButtons(0);
        // Takes the dialog's buttons and whatever else follows. The dialog must still be linked
        // here, because GUI_RemoveHierObjects looks for the predecessor of its argument in the
        // list.
        if (obj->next)
            GUI_RemoveHierObjects(obj->next);
        objDIALOG = NULL;
        objModalButton = NULL;
        break;
    case Listbox: {
        struct guiListbox *listbox = (struct guiListbox *)obj;
        BUTTON_UnregisterCallback(&listbox->action);
        GUI_RemoveObj(&listbox->scrollbar.header);
        break;
    }
    case Keyboard:
        BUTTON_UnregisterCallback(&((struct guiKeyboard *)obj)->action);
        break;
    case Scrollable: {
        struct guiScrollable *scrollable = (struct guiScrollable *)obj;
        // The children and the scrollbar are separate objects; they go first, while the parent can
        // still be found.
        GUI_RemoveScrollableObjs(obj);
        GUI_RemoveObj(&scrollable->scrollbar.header);
        break;
    }
    default:
        break;
    }
    // No shared pointer may keep naming a removed object, as the next button or touch event would
    // use it.
    if (obj == objTOUCHED)
        objTOUCHED = NULL;
    if (obj == objSELECTED)
        objSELECTED = NULL;
    if (obj == objModalButton)
        objModalButton = NULL;
    // A child lives in its parent's list rather than in the page list. If no parent is found,
    // clearing OBJ_USED is what remains to be done.
    if (obj->flags & OBJ_SCROLLABLE) {
        struct guiScrollable *parent = GUI_FindScrollableParent(obj);
        if (parent)
            gui_unlink(&parent->head, obj);
        else
            obj->flags &= ~OBJ_USED;
    } else {
        gui_unlink(&objHEAD, obj);
    }
    // A closed dialog is repainted through dialog_area, so the request raised by removing its
    // buttons is withdrawn. Other removals ask for a redraw, and an emptied page for one that
    // ignores dialogs.
    if (obj->Type == Dialog)
        FullRedraw = 0;
    else
        FullRedraw = objHEAD ? 1 : 2;
}

void GUI_RemoveAllObjects(void)
{
    // Starts from the head again after each removal, since removing a dialog also removes its
    // followers.
    while (objHEAD)
        GUI_RemoveObj(objHEAD);
    FullRedraw = 2;
}

// Removes obj and what follows it in the page list. Objects before it stay, so a page can rebuild
// its lower part.
void GUI_RemoveHierObjects(struct guiObject *obj)
{
    if (!obj)
        return;
    struct guiObject *prev = NULL;
    if (obj != objHEAD) {
        for (prev = objHEAD; prev && prev->next != obj; prev = prev->next)
            ;
        if (!prev)
            return;             // not in the list
    }
    // Removing a scrollable or a dialog also removes objects after it, so always take the object
    // that now follows prev instead of following stale links.
    for (;;) {
        struct guiObject *victim = prev ? prev->next : objHEAD;
        if (!victim)
            break;
        GUI_RemoveObj(victim);
    }
    FullRedraw = 1;
}

// ---- State ----

void GUI_SetHidden(struct guiObject *obj, u8 hidden)
{
    u8 is_hidden = (obj->flags & OBJ_HIDDEN) ? 1 : 0;
    // An unchanged state sets no mark. A real change marks the object even when it is being
    // hidden: clear_hidden_dirty takes hidden and dirty together as a request to erase its box.
    if (is_hidden == (hidden ? 1 : 0))
        return;
    if (hidden)
        obj->flags |= OBJ_HIDDEN;
    else
        obj->flags &= ~OBJ_HIDDEN;
    obj->flags |= OBJ_DIRTY;
}

void GUI_Redraw(struct guiObject *obj)
{
    if (obj)
        obj->flags |= OBJ_DIRTY;
}

static void redraw_list(struct guiObject *head)
{
    for (struct guiObject *obj = head; obj; obj = obj->next) {
        // Marking a hidden object would make the next refresh erase its box, so it is passed over.
        if (obj->flags & OBJ_HIDDEN)
            continue;
        obj->flags |= OBJ_DIRTY;
        if (obj->Type == Scrollable)
            redraw_list(((struct guiScrollable *)obj)->head);
    }
}

void GUI_RedrawAllObjects(void)
{
    redraw_list(objHEAD);
}

u8 GUI_ObjectNeedsRedraw(struct guiObject *obj)
{
    return (obj->flags & OBJ_DIRTY) ? 1 : 0;
}

// ---- Drawing ----

void GUI_DrawObject(struct guiObject *obj)
{
    switch (obj->Type) {
    case Button: GUI_DrawButton(obj); break;
    case Label: GUI_DrawLabel(obj); break;
    case Image: GUI_DrawImage(obj); break;
    case Dialog: GUI_DrawDialog(obj); break;
    case XYGraph: GUI_DrawXYGraph(obj); break;
    case BarGraph: GUI_DrawBarGraph(obj); break;
    case TextSelect: GUI_DrawTextSelect(obj); break;
    case Listbox: GUI_DrawListbox(obj, 1); break;
    case Keyboard: GUI_DrawKeyboard(obj); break;
    case Scrollbar: GUI_DrawScrollbar(obj); break;
    case Scrollable: GUI_DrawScrollable(obj); break;
    case Rect: GUI_DrawRect(obj); break;
    }
    // Cleared after drawing, so a redraw request that an object's own draw callback makes for
    // itself is dropped.
    obj->flags &= ~OBJ_DIRTY;
}

static void remember_dialog(struct guiObject *obj)
{
    dialog_area.valid = 1;
    dialog_area.x = obj->box.x;
    dialog_area.y = obj->box.y;
    dialog_area.w = obj->box.width;
    dialog_area.h = obj->box.height;
}

// Draws without regard to OBJ_DIRTY and expects a cleared screen. Hidden objects lose their mark
// because there is nothing left to erase.
void GUI_DrawObjects(void)
{
    for (struct guiObject *obj = objHEAD; obj; obj = obj->next) {
        if (obj->flags & OBJ_HIDDEN) {
            obj->flags &= ~OBJ_DIRTY;
            continue;
        }
        if (obj->Type == Dialog)
            remember_dialog(obj);
        GUI_DrawObject(obj);
    }
}

void GUI_DrawBackground(u16 x, u16 y, u16 w, u16 h)
{
    if (w == 0 || h == 0)
        return;
    // During a full redraw the screen was cleared once; only a whole-screen request clears again.
    if (FullRedraw && !(x == 0 && y == 0 && w >= LCD_WIDTH && h >= LCD_HEIGHT))
        return;
    LCD_FillRect(x, y, w, h, 0);
}

// Boxes that merely touch do not overlap: one at x = 0 with width 10 ends before one starting at x
// = 10. The sums are computed as int, so they do not wrap at 16 bits.
static u8 boxes_overlap(const struct guiBox *b, u16 x, u16 y, u16 w, u16 h)
{
    return b->x < x + w && x < b->x + b->width && b->y < y + h && y < b->y + b->height;
}

// Has to run before refresh_list: it marks the shown neighbours whose pixels it erased, and the
// refresh then draws them in the same pass.
static void clear_hidden_dirty(struct guiObject *head)
{
    for (struct guiObject *obj = head; obj; obj = obj->next) {
        if ((obj->flags & OBJ_HIDDEN) && (obj->flags & OBJ_DIRTY)) {
            GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
            obj->flags &= ~OBJ_DIRTY;
            // A shown object sharing the cleared area (another control on the same line) is drawn again.
            for (struct guiObject *other = head; other; other = other->next) {
                if (!(other->flags & OBJ_HIDDEN) && other->Type != Scrollable &&
                    boxes_overlap(&other->box, obj->box.x, obj->box.y, obj->box.width, obj->box.height))
                    other->flags |= OBJ_DIRTY;
            }
        }
        if (obj->Type == Scrollable && !(obj->flags & OBJ_HIDDEN))
            clear_hidden_dirty(((struct guiScrollable *)obj)->head);
    }
}

static void refresh_list(struct guiObject *start)
{
    for (struct guiObject *obj = start; obj; obj = obj->next) {
        if (obj->flags & OBJ_HIDDEN)
            continue;
        // A scrollable is not passed to GUI_DrawObject here. While it is clean, its dirty children
        // are still found and drawn one by one.
        if (obj->Type == Scrollable) {
            struct guiScrollable *scrollable = (struct guiScrollable *)obj;
            if (obj->flags & OBJ_DIRTY) {
                // The children are drawn again over the cleared box, not only the dirty ones.
                GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
                obj->flags &= ~OBJ_DIRTY;
                for (struct guiObject *child = scrollable->head; child; child = child->next) {
                    if (!(child->flags & OBJ_HIDDEN))
                        child->flags |= OBJ_DIRTY;
                }
            }
            refresh_list(scrollable->head);
            continue;
        }
        if (!(obj->flags & OBJ_DIRTY))
            continue;
        // A transparent object does not paint its whole box, so the old contents must be cleared
        // or they would show through.
        if (obj->flags & OBJ_TRANSPARENT)
            GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
        if (obj->Type == Dialog)
            remember_dialog(obj);
        GUI_DrawObject(obj);
    }
}

// Either repaints the whole screen or works through the marks. The second way has a fixed order:
// area of a closed dialog, boxes of hidden objects, then dirty objects, because the earlier steps
// set marks that the last one draws.
void GUI_RefreshScreen(void)
{
    struct guiObject *modal = GUI_IsModal();
    if (FullRedraw) {
        // Request 1 gives way to an open dialog and continues with the incremental path; request 2
        // repaints regardless.
        if (!modal || modal->Type != Dialog || FullRedraw == 2) {
            dialog_area.valid = 0;
            LCD_FillRect(0, 0, LCD_WIDTH, LCD_HEIGHT, 0);
            // FullRedraw is still set during this call, so GUI_DrawBackground skips partial clears
            // and a dialog paints its complete frame.
            GUI_DrawObjects();
            FullRedraw = 0;
            LCD_ForceUpdate();
            return;
        }
        // Must be reset before the incremental drawing, or GUI_DrawBackground would refuse to
        // clear single boxes.
        FullRedraw = 0;
    }
    if (dialog_area.valid && !objDIALOG) {
        // A dialog closed: repaint what lay under it, and the labels (their texts may have changed).
        dialog_area.valid = 0;
        LCD_FillRect(dialog_area.x, dialog_area.y, dialog_area.w, dialog_area.h, 0);
        for (struct guiObject *obj = objHEAD; obj; obj = obj->next) {
            if (obj->flags & OBJ_HIDDEN)
                continue;
            if (obj->Type == Label ||
                boxes_overlap(&obj->box, dialog_area.x, dialog_area.y, dialog_area.w, dialog_area.h)) {
                // Marked here and drawn by refresh_list below. A scrollable has its children
                // marked as well.
                obj->flags |= OBJ_DIRTY;
                if (obj->Type == Scrollable)
                    redraw_list(((struct guiScrollable *)obj)->head);
            }
        }
    }
    // Objects before a modal one stay as they are on screen, hidden ones too.
    clear_hidden_dirty(modal ? modal : objHEAD);
    refresh_list(modal ? modal : objHEAD);
    LCD_ForceUpdate();
}

void GUI_DrawScreen(void)
{
    FullRedraw = 2;
    GUI_RefreshScreen();
}

// The returned object is where callers start walking the page list: it and its followers are
// active, those before it are blocked. An open dialog takes precedence over other visible objects
// flagged OBJ_MODAL.
struct guiObject *GUI_IsModal(void)
{
    if (objDIALOG)
        return objDIALOG;
    for (struct guiObject *obj = objHEAD; obj; obj = obj->next) {
        if ((obj->flags & OBJ_USED) && !(obj->flags & OBJ_HIDDEN) && (obj->flags & OBJ_MODAL))
            return obj;
    }
    return NULL;
}

// ---- Selection ----

struct guiObject *GUI_GetSelected(void) { return objSELECTED; }

// NULL is ignored, so this cannot clear a selection. Selecting the current object again neither
// redraws it nor notifies.
struct guiObject *GUI_SetSelected(struct guiObject *obj)
{
    if (!obj)
        return NULL;
    if (obj != objSELECTED) {
        if (objSELECTED)
            objSELECTED->flags |= OBJ_DIRTY;
        // Set before the notification, so a callback asking GUI_GetSelected gets the new object.
        // Both the old and the new one are marked, since the highlight moves.
        objSELECTED = obj;
        if (select_notify)
            select_notify(obj);
        obj->flags |= OBJ_DIRTY;
    }
    return obj;
}

void GUI_SetSelectable(struct guiObject *obj, u8 selectable)
{
    if (selectable) {
        obj->flags |= OBJ_SELECTABLE;
        return;
    }
    // Losing the flag also ends a current selection; select_notify is not called for that.
    obj->flags &= ~OBJ_SELECTABLE;
    if (obj == objSELECTED) {
        objSELECTED = NULL;
        obj->flags |= OBJ_DIRTY;
    }
}

u8 GUI_IsSelectable(struct guiObject *obj)
{
    return (obj->flags & OBJ_SELECTABLE) ? 1 : 0;
}

void GUI_Select1stSelectableObj(void)
{
    for (struct guiObject *obj = objHEAD; obj; obj = obj->next) {
        if (obj->flags & OBJ_SELECTABLE) {
            GUI_SetSelected(obj);
            return;
        }
    }
}

void GUI_SelectionNotify(void (*notify_cb)(struct guiObject *obj))
{
    select_notify = notify_cb;
}

// A hidden object keeps its OBJ_SELECTABLE flag but is passed over by navigation until it is shown
// again.
static u8 can_select(const struct guiObject *obj)
{
    return (obj->flags & OBJ_SELECTABLE) && !(obj->flags & OBJ_HIDDEN);
}

// Assigns the flags instead of adding to them, so OBJ_USED and OBJ_DIRTY are off until
// connect_object sets them.
void gui_init_object(struct guiObject *obj, enum GUIType type, u8 flags, u16 x, u16 y, u16 width, u16 height)
{
    obj->Type = type;
    obj->flags = flags;
    obj->box.x = x;
    obj->box.y = y;
    obj->box.width = width;
    obj->box.height = height;
}

// A scrollable is entered rather than selected: asking for the successor of NULL requests its
// first selectable child.
static struct guiObject *first_of(struct guiObject *obj)
{
    if (obj->Type == Scrollable)
        return GUI_ScrollableGetNextSelectable((struct guiScrollable *)obj, NULL);
    return obj;
}

// Steps within the scrollable that holds cur (forward or back). Returns the object stepped to, or
// NULL when cur is not in a scrollable or the step leaves it; then *from is where the object list
// walk starts: the scrollable itself, or cur.
static struct guiObject *step_in_scrollable(struct guiObject *cur, int forward, struct guiObject **from)
{
    *from = cur;
    if (!cur || !(cur->flags & OBJ_SCROLLABLE))
        return NULL;
    struct guiScrollable *parent = GUI_FindScrollableParent(cur);
    if (!parent)
        return NULL;
    // A NULL step means the edge of the scrollable was reached; the walk then goes on from the
    // scrollable in the page list.
    struct guiObject *step = forward ? GUI_ScrollableGetNextSelectable(parent, cur)
                                     : GUI_ScrollableGetPrevSelectable(parent, cur);
    if (!step)
        *from = &parent->header;
    return step;
}

// Searches behind the current object and then wraps to the start: with A, B, C selectable, C leads
// to A. The wrap also passes cur itself, so a lone selectable page object is returned again and
// callers compare the result with the selection.
struct guiObject *GUI_GetNextSelectable(struct guiObject *cur)
{
    if (!objHEAD)
        return NULL;
    struct guiObject *obj;
    struct guiObject *next = step_in_scrollable(cur, 1, &obj);
    if (next)
        return next;
    struct guiObject *modal = GUI_IsModal();
    // Wrapping to the modal object instead of the head keeps the selection from reaching what lies
    // before it.
    struct guiObject *start = modal ? modal : objHEAD;
    for (struct guiObject *ptr = obj ? obj->next : start; ptr; ptr = ptr->next) {
        if (can_select(ptr))
            return first_of(ptr);
    }
    if (cur) {
        for (struct guiObject *ptr = start; ptr; ptr = ptr->next) {
            if (can_select(ptr))
                return first_of(ptr);
        }
    }
    return NULL;
}

// The list has no back links, so one forward pass remembers the last selectable object before the
// current one. With A, B, C and A current that pass finds nothing, and the second loop yields C.
// Without a current object the pass runs to the end and returns the last.
struct guiObject *GUI_GetPrevSelectable(struct guiObject *cur)
{
    if (!objHEAD)
        return NULL;
    struct guiObject *obj;
    struct guiObject *prev = step_in_scrollable(cur, 0, &obj);
    if (prev)
        return prev;
    struct guiObject *modal = GUI_IsModal();
    struct guiObject *last = NULL;
    struct guiObject *ptr = modal ? modal : objHEAD;
    for (; ptr && ptr != obj; ptr = ptr->next) {
        if (can_select(ptr))
            last = ptr;
    }
    if (!last && obj) {
        for (ptr = obj->next; ptr; ptr = ptr->next) {
            if (can_select(ptr))
                last = ptr;
        }
    }
    if (!last)
        last = obj;
    // Going backwards, a scrollable is entered from its end.
    if (last && last->Type == Scrollable)
        return GUI_ScrollableGetPrevSelectable((struct guiScrollable *)last, NULL);
    return last;
}

// ---- Buttons ----

void GUI_HandleButtons(u8 enable)
{
    if (enable)
        BUTTON_RegisterCallback(&button_action, GUI_BUT_LEFT | GUI_BUT_RIGHT | GUI_BUT_DOWN | GUI_BUT_UP |
                                                    GUI_BUT_ENTER | GUI_BUT_EXIT,
                                BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                                handle_buttons, NULL);
    else
        BUTTON_UnregisterCallback(&button_action);
}

void GUI_HandleModalButtons(u8 enable)
{
    if (enable)
        BUTTON_RegisterCallback(&button_modalaction, 0xFFFFFFFF,
                                BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                                handle_modalbuttons, NULL);
    else
        BUTTON_UnregisterCallback(&button_modalaction);
}

// Up, Down and Exit act on release, while Enter, Left and Right act on the press and are completed
// on release. nav_pressed links both halves, so a button release does not end a press made by
// touch.
static unsigned handle_buttons(u32 button, u8 flags, void *data)
{
    (void)data;
    if (flags & BUTTON_RELEASE) {
        if (objTOUCHED && nav_pressed && (button & (GUI_BUT_LEFT | GUI_BUT_RIGHT | GUI_BUT_ENTER))) {
            GUI_TouchRelease();
            return 1;
        }
        // The release after a long press does not move the selection or close anything.
        if (flags & BUTTON_HAD_LONGPRESS)
            return 0;
        // Without a selection Up behaves like Down and picks the first selectable object.
        if ((button & GUI_BUT_DOWN) || ((button & GUI_BUT_UP) && !objSELECTED)) {
            struct guiObject *obj = GUI_GetNextSelectable(objSELECTED);
            if (obj && obj != objSELECTED) {
                GUI_SetSelected(obj);
                return 1;
            }
        } else if (button & GUI_BUT_UP) {
            struct guiObject *obj = GUI_GetPrevSelectable(objSELECTED);
            if (obj && obj != objSELECTED) {
                GUI_SetSelected(obj);
                return GUI_IsModal() ? 1 : 0;
            }
        } else if ((button & GUI_BUT_EXIT) && objSELECTED) {
            // Exit closes an open dialog as cancelled; otherwise it drops the selection and
            // notifies with NULL.
            if (objDIALOG) {
                DialogClose(objDIALOG, 0);
            } else {
                objSELECTED->flags |= OBJ_DIRTY;
                objSELECTED = NULL;
                if (select_notify)
                    select_notify(NULL);
            }
            return 1;
        }
        return GUI_IsModal() ? 1 : 0;
    }
    if (!objHEAD)
        return 0;
    u8 long_press = (flags & BUTTON_LONGPRESS) ? 1 : 0;
    // These buttons have their effect on release, so a short press returns 1 without doing
    // anything.
    if (button & (GUI_BUT_DOWN | GUI_BUT_UP | GUI_BUT_EXIT))
        return long_press ? 0 : 1;
    if (long_press && (button & GUI_BUT_ENTER))
        return 0;
    if (objSELECTED) {
        // Another object is still held down; it has to be released before the selected one can be
        // pressed.
        if (objTOUCHED && objTOUCHED != objSELECTED)
            return 1;
        if (objSELECTED->Type == TextSelect) {
            // Codes are chosen in the order Enter, Right, Left, so Enter with Right held gives 13.
            // Other buttons give 0 and start no press.
            u32 code = (button & GUI_BUT_ENTER) ? 13 : (button & GUI_BUT_RIGHT) ? 10 : (button & GUI_BUT_LEFT) ? 9 : 0;
            if (code) {
                GUI_PressTextSelect(objSELECTED, code, long_press);
                objTOUCHED = objSELECTED;
                nav_pressed = 1;
            }
        } else if (button & GUI_BUT_ENTER) {
            // Enter is played as a touch in the middle of the selected box: x = 10 and width 40
            // give t.x = 30.
            struct touch t;
            t.x = objSELECTED->box.x + objSELECTED->box.width / 2;
            t.y = objSELECTED->box.y + objSELECTED->box.height / 2;
            if (GUI_CheckTouch(&t, long_press))
                nav_pressed = 1;
        }
        return 1;
    }
    return GUI_IsModal() ? 1 : 0;
}

// Works on the press: the chosen button is made the touched object and released at once, so its
// callback runs before the key comes up. The later release is answered with 1 and has no further
// effect.
static unsigned handle_modalbuttons(u32 button, u8 flags, void *data)
{
    (void)data;
    if (flags & BUTTON_RELEASE)
        return 1;
    if (button & GUI_BUT_EXIT) {
        objTOUCHED = objModalButton;
        GUI_TouchRelease();
        return 1;
    }
    if (button & GUI_BUT_ENTER) {
        objTOUCHED = objSELECTED ? objSELECTED : objModalButton;
        GUI_TouchRelease();
        return 1;
    }
    return 0;
}

// ---- Touch ----

u8 coords_in_box(struct guiBox *box, struct touch *coords)
{
    // The right and bottom edges are exclusive: x = 10 with width 5 covers 10..14.
    return coords->x >= box->x && coords->x < box->x + box->width &&
           coords->y >= box->y && coords->y < box->y + box->height;
}

// Offers a touch to the objects of one list; returns 1 when one took it.
static u8 touch_list(struct guiObject *start, struct touch *coords, s8 long_press)
{
    for (struct guiObject *obj = start; obj; obj = obj->next) {
        if (obj->flags & OBJ_HIDDEN)
            continue;
        u8 inside = coords_in_box(&obj->box, coords);
        u8 takes = 0;
        switch (obj->Type) {
        case Button:
        case TextSelect:
        case Listbox:
        case Scrollbar:
            takes = inside;
            break;
        case Label:
            // A label, image or graph without a callback lets the touch pass on to later objects.
            takes = inside && ((struct guiLabel *)obj)->pressCallback;
            break;
        case Image:
            takes = inside && ((struct guiImage *)obj)->CallBack;
            break;
        case XYGraph:
            takes = inside && ((struct guiXYGraph *)obj)->touch_cb;
            break;
        case Keyboard:
            // A keyboard takes touches anywhere on the screen, so objects behind it in the list
            // get none.
            takes = 1;
            break;
        case Scrollable:
            // When no child accepts the touch, the search goes on behind the scrollable.
            if (inside && touch_list(((struct guiScrollable *)obj)->head, coords, long_press))
                return 1;
            continue;
        default:
            break;
        }
        if (!takes)
            continue;
        // While one object is held, a touch that slides onto another is refused instead of
        // pressing that one too.
        if (objTOUCHED && objTOUCHED != obj)
            return 0;
        objTOUCHED = obj;
        switch (obj->Type) {
        // A touched button is merely shown pressed; its callback waits for GUI_TouchRelease.
        case Button: obj->flags |= OBJ_DIRTY; break;
        case Label: GUI_TouchLabel(obj, coords, long_press); break;
        case Image: GUI_TouchImage(obj, coords, long_press); break;
        case XYGraph: GUI_TouchXYGraph(obj, coords, long_press); break;
        case TextSelect: GUI_TouchTextSelect(obj, coords, long_press); break;
        case Listbox: GUI_TouchListbox(obj, coords, long_press); break;
        case Scrollbar: GUI_TouchScrollbar(obj, coords, long_press); break;
        case Keyboard: GUI_TouchKeyboard(obj, coords, long_press); break;
        default: break;
        }
        return 1;
    }
    return 0;
}

u8 GUI_CheckTouch(struct touch *coords, s8 long_press)
{
    struct guiObject *modal = GUI_IsModal();
    // A touch starts without the navigation mark, so a button release will not complete it.
    nav_pressed = 0;
    return touch_list(modal ? modal : objHEAD, coords, long_press);
}

void GUI_TouchRelease(void)
{
    struct guiObject *obj = objTOUCHED;
    // Cleared first: a press callback may remove objects or open a dialog.
    objTOUCHED = NULL;
    nav_pressed = 0;
    if (!obj)
        return;
    switch (obj->Type) {
    case Button: {
        struct guiButton *button = (struct guiButton *)obj;
        // Marked before the callback, which may remove the button or reuse its record.
        obj->flags |= OBJ_DIRTY;
        if (button->CallBack)
            button->CallBack(obj, button->cb_data);
        break;
    }
    // Here NULL coordinates with long_press -1 tell the object's touch function that this is the
    // release.
    case Label: GUI_TouchLabel(obj, NULL, -1); break;
    case Image: GUI_TouchImage(obj, NULL, -1); break;
    case TextSelect: GUI_TouchTextSelect(obj, NULL, -1); break;
    case Keyboard: GUI_TouchKeyboard(obj, NULL, -1); break;
    case Scrollbar: GUI_TouchScrollbar(obj, NULL, -1); break;
    default: break;
    }
}

void GUI_HandleInput(int source, int value)
{
    // Input goes to the selected object, and just when that is a TextSelect with an input
    // callback; otherwise it is ignored.
    if (!objSELECTED || objSELECTED->Type != TextSelect)
        return;
    struct guiTextSelect *select = (struct guiTextSelect *)objSELECTED;
    if (!select->InputValueCB)
        return;
    select->InputValueCB(objSELECTED, source, value, select->cb_data);
    objSELECTED->flags |= OBJ_DIRTY;
}

// ---- Misc ----

void GUI_GetSize(struct guiObject *obj, int *width, int *height)
{
    *width = obj->box.width;
    *height = obj->box.height;
}

u8 GUI_IsEmpty(void) { return objHEAD ? 0 : 1; }

void GUI_DrawImageHelper(u16 x, u16 y, const struct ImageProps *gui_image, u8 idx)
{
    // The variants of an image lie below one another in the file: idx 2 with height 16 starts 32
    // rows under y_off.
    LCD_DrawWindowedImageFromFile(x, y, gui_image->file, gui_image->width, gui_image->height, gui_image->x_off,
                                  gui_image->y_off + idx * gui_image->height);
}
