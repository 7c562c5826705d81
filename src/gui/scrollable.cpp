// Scrollable lists: a window of rows whose objects the page creates on demand, only for the rows in
// view, and that are destroyed and recreated as the window moves.
#include "gui/gui_int.h"

// Keeps child objects for a window of rows starting at cur_row and rebuilds them whenever the
// window moves. A move goes through create_objs: adjust_row settles the first row, the old
// children are removed, the row callback creates new ones and the scroll bar is set to match.
// Since a move replaces the children, the selection is followed as an index among the selectable
// ones, corrected by the counts in row_selectable. The Next and Prev functions scroll until a
// selectable child turns up or the list ends.
#define SCROLLBAR_WIDTH 4

static int row_units(struct guiScrollable *scrollable, int row)
{
    if (!scrollable->size_cb)
        return 1;
    int units = scrollable->size_cb(row, scrollable->cb_data);
    // A size below one counts as one, so every row moves the fill position down.
    return units < 1 ? 1 : units;
}

// Counts only selectable children, in list order: after one plain child, the second selectable one
// has index 1. Gives -1 for NULL and for an object that is not selectable or not in this list.
static int selectable_index(struct guiScrollable *scrollable, struct guiObject *obj)
{
    int idx = 0;
    for (struct guiObject *ptr = scrollable->head; ptr; ptr = ptr->next) {
        if (!(ptr->flags & OBJ_SELECTABLE))
            continue;
        if (ptr == obj)
            return idx;
        idx++;
    }
    return -1;
}

static struct guiObject *selectable_at(struct guiScrollable *scrollable, int idx)
{
    if (idx < 0)
        return NULL;
    for (struct guiObject *ptr = scrollable->head; ptr; ptr = ptr->next) {
        if (!(ptr->flags & OBJ_SELECTABLE))
            continue;
        if (idx-- == 0)
            return ptr;
    }
    return NULL;
}

// Whether rows taking `units` row units fit in view: no more than a page, and the last of them not
// ending past the filling's cut-off below the box (row_height - 4 pixels).
static u8 units_fit(struct guiScrollable *scrollable, int units)
{
    // With a box 44 high and rows of 12, four units end at 48, within the limit of 44 + 12 - 4 =
    // 52. A one-unit last row thus keeps at least 4 pixels in view.
    return units <= scrollable->max_visible_rows &&
           units * scrollable->row_height <= scrollable->header.box.height + scrollable->row_height - 4;
}

// Moves a wanted first row so that the last page is always full; a one-row step down keeps the old
// first row while the next row still fits under it.
static int adjust_row(struct guiScrollable *scrollable, int row, int dir)
{
    if (row > scrollable->item_count)
        row = scrollable->item_count;
    if (row < 0)
        row = 0;
    // units holds the size from the wanted row to the end of the list. With 10 one-unit rows and a
    // page of 4, a wanted row 8 starts at 2 units and moves to 7 and then 6, where a fifth unit no
    // longer fits. A wanted row of item_count gives the last page.
    int units = 0;
    for (int r = row; r < scrollable->item_count; r++)
        units += row_units(scrollable, r);
    while (row > 0 && units_fit(scrollable, units + row_units(scrollable, row - 1))) {
        row--;
        units += row_units(scrollable, row);
    }
    if (dir == 1 && scrollable->head && row == scrollable->cur_row + 1) {
        // next is the first row below the view. If it fits as well, the old first row is returned
        // and create_objs leaves the children as they are.
        int next = scrollable->cur_row + scrollable->visible_rows;
        if (next < scrollable->item_count) {
            int used = 0;
            for (int r = scrollable->cur_row; r <= next; r++)
                used += row_units(scrollable, r);
            if (units_fit(scrollable, used))
                row = scrollable->cur_row;
        }
    }
    return row;
}

// Real results can be negative too, such as -1 for a reference just above the window, so the
// marker lies far below them.
#define NO_REF (-1000)          // no reference child

// Creates the children from a first row (or cur_row + dir when row is 0 and dir is set). selidx is
// the index of a reference child among the selectable children; returns it shifted by the selectable
// objects of the rows that went out above or came in above (negative once it went out above, at
// least num_selectable once it went out below), or NO_REF without a reference.
static int create_objs(struct guiScrollable *scrollable, int row, int dir, int selidx)
{
    int old_row = scrollable->cur_row;
    // Copied first because the removal clears visible_rows and the fill overwrites row_selectable,
    // while the shift at the end still needs the old counts.
    u8 old_counts[SCROLLABLE_MAX_ROWS];
    u8 old_visible = scrollable->visible_rows;
    for (int i = 0; i < old_visible; i++)
        old_counts[i] = scrollable->row_selectable[i];

    // Row 0 with a direction means a step from cur_row; to get row 0 itself, dir must be 0.
    if (row == 0 && dir)
        row = scrollable->cur_row + dir;
    row = adjust_row(scrollable, row, dir);
    // An unchanged first row keeps the children and pointers to them valid, but an empty list
    // still goes on to be filled.
    if (scrollable->head && row == scrollable->cur_row)
        return selidx;

    // Only this list needs drawing anew, so the flag is put back to its value from before the
    // removal and the list asks for its own redraw at the end.
    u8 full_redraw = gui_get_full_redraw();
    GUI_RemoveScrollableObjs(&scrollable->header);
    gui_set_full_redraw(full_redraw);
    scrollable->cur_row = row;

    struct guiBox *box = &scrollable->header.box;
    int bottom = box->y + box->height;
    int y = box->y;
    int made = 0;
    // Until the call with NULL, objects connected by the row callback join this list; without that
    // call, later objects of the page would join it too.
    gui_connect_into(&scrollable->head);
    for (int r = row; r < scrollable->item_count && y < bottom && made < scrollable->max_visible_rows &&
                      made < SCROLLABLE_MAX_ROWS; r++) {
        int end = y + scrollable->row_height * row_units(scrollable, r);
        // A row can start inside the box and still end past the cut-off; it is then left out
        // whole.
        if (end > bottom + scrollable->row_height - 4)
            break;
        // The callback may create any number of objects, so the row's count is the difference in
        // the whole list before and after it.
        int before = 0;
        for (struct guiObject *ptr = scrollable->head; ptr; ptr = ptr->next)
            before += (ptr->flags & OBJ_SELECTABLE) ? 1 : 0;
        scrollable->row_cb(r, made, y, scrollable->cb_data);
        int after = 0;
        for (struct guiObject *ptr = scrollable->head; ptr; ptr = ptr->next)
            after += (ptr->flags & OBJ_SELECTABLE) ? 1 : 0;
        scrollable->row_selectable[made] = (u8)(after - before);
        made++;
        y = end;
    }
    gui_connect_into(NULL);
    scrollable->visible_rows = made;
    int count = 0;
    for (struct guiObject *ptr = scrollable->head; ptr; ptr = ptr->next)
        count += (ptr->flags & OBJ_SELECTABLE) ? 1 : 0;
    scrollable->num_selectable = count;

    // Keeps the reference on the same control. With two selectable children per row, index 3
    // becomes 1 when one row leaves at the top, and index 0 becomes 2 when one comes in there.
    // Leaving rows use the old counts, arriving rows the new ones.
    if (selidx != NO_REF) {
        int shift = row - old_row;
        if (shift > 0) {
            for (int i = 0; i < shift && i < old_visible; i++)
                selidx -= old_counts[i];
        } else if (shift < 0) {
            for (int i = 0; i < -shift && i < made; i++)
                selidx += scrollable->row_selectable[i];
        }
    }

    struct guiScrollbar *bar = &scrollable->scrollbar;
    // The bar is hidden when the whole list is in view. Otherwise the first and last pages show
    // the two ends, and between them the middle row counts: cur_row 3 with 4 rows gives (6 + 4) /
    // 2 = 5.
    if (scrollable->cur_row == 0 && made >= scrollable->item_count) {
        GUI_SetHidden(&bar->header, 1);
    } else {
        GUI_SetHidden(&bar->header, 0);
        int pos;
        if (scrollable->cur_row == 0)
            pos = 0;
        else if (scrollable->cur_row + made >= scrollable->item_count)
            pos = scrollable->item_count - 1;
        else
            pos = (2 * scrollable->cur_row + made) / 2;
        GUI_SetScrollbar(bar, (u8)pos);
    }
    GUI_Redraw(&scrollable->header);
    return selidx;
}

// create_objs with the selected child as reference; returns its new index, -1 when there is none or
// it went out above, num_selectable when it went out below.
static int create_scrollable_objs(struct guiScrollable *scrollable, int row, int dir)
{
    // The index must be taken before create_objs, which removes the selected child when the window
    // moves.
    struct guiObject *selected = GUI_GetSelected();
    int selidx = selected ? selectable_index(scrollable, selected) : -1;
    int idx = create_objs(scrollable, row, dir, selidx < 0 ? NO_REF : selidx);
    if (idx == NO_REF || idx < 0)
        return -1;
    return idx > scrollable->num_selectable ? scrollable->num_selectable : idx;
}

struct guiObject *GUI_CreateScrollable(struct guiScrollable *scrollable, u16 x, u16 y, u16 width, u16 height,
                                       u8 row_height, u8 item_count, guiScrollableRowCb row_cb,
                                       guiScrollableGetObjCb getobj_cb, guiScrollableSizeCb size_cb,
                                       void *data)
{
    struct guiObject *obj = &scrollable->header;
    obj->Type = Scrollable;
    obj->flags = OBJ_SELECTABLE;
    obj->box.x = x;
    obj->box.y = y;
    // The bar takes the right 4 columns, so a width of 128 leaves 124 for the rows. A width of 4
    // or less gives 0 instead of wrapping round.
    obj->box.width = width > SCROLLBAR_WIDTH ? width - SCROLLBAR_WIDTH : 0;
    obj->box.height = height;
    if (row_height == 0)
        row_height = 1;
    scrollable->item_count = item_count;
    scrollable->row_height = row_height;
    scrollable->num_selectable = 0;
    scrollable->cur_row = 0;
    scrollable->visible_rows = 0;
    // Rounds to the nearest number of rows: with rows of 12, a height of 40 gives 3 and 44 gives
    // 4. A row height of zero was raised to one above to keep this division valid.
    int max_rows = (height + row_height / 2) / row_height;
    scrollable->max_visible_rows = (u8)(max_rows < item_count ? max_rows : item_count);
    scrollable->head = NULL;
    scrollable->row_cb = row_cb;
    scrollable->getobj_cb = getobj_cb;
    scrollable->size_cb = size_cb;
    scrollable->cb_data = data;
    connect_object(obj);
    // The bar must be set up before the first fill, because create_objs hides it or sets its
    // position. It gets no callback, so touching it does not scroll.
    GUI_CreateScrollbar(&scrollable->scrollbar, x + width - SCROLLBAR_WIDTH, y, height, item_count, scrollable,
                        NULL, NULL);
    if (row_cb)
        create_scrollable_objs(scrollable, 0, 0);
    if (scrollable->num_selectable == 0)
        GUI_SetSelected(obj);
    return obj;
}

void GUI_DrawScrollable(struct guiObject *obj)
{
    struct guiScrollable *scrollable = (struct guiScrollable *)obj;
    for (struct guiObject *ptr = scrollable->head; ptr; ptr = ptr->next) {
        // A hidden child is not drawn, so its dirty flag is cleared here instead of staying set.
        if (ptr->flags & OBJ_HIDDEN)
            ptr->flags &= ~OBJ_DIRTY;
        else
            GUI_DrawObject(ptr);
    }
}

void GUI_RemoveScrollableObjs(struct guiObject *obj)
{
    struct guiScrollable *scrollable = (struct guiScrollable *)obj;
    // Relies on GUI_RemoveObj taking the child off the list, since head is read again each round.
    // cur_row stays, so a later step still starts from the same place.
    while (scrollable->head)
        GUI_RemoveObj(scrollable->head);
    scrollable->visible_rows = 0;
    scrollable->num_selectable = 0;
}

struct guiScrollable *GUI_FindScrollableParent(struct guiObject *obj)
{
    for (struct guiObject *ptr = gui_first_object(); ptr; ptr = ptr->next) {
        if (ptr->Type != Scrollable)
            continue;
        struct guiScrollable *scrollable = (struct guiScrollable *)ptr;
        for (struct guiObject *child = scrollable->head; child; child = child->next) {
            if (child == obj)
                return scrollable;
        }
    }
    return NULL;
}

// NULL asks for the first selectable child of the first page, and an object that is not a
// selectable child gives the list itself. A NULL result means that nothing selectable was found
// further down.
struct guiObject *GUI_ScrollableGetNextSelectable(struct guiScrollable *scrollable, struct guiObject *obj)
{
    if (!obj) {
        create_scrollable_objs(scrollable, 0, 0);
        struct guiObject *first = selectable_at(scrollable, 0);
        return first ? first : &scrollable->header;
    }
    int idx = selectable_index(scrollable, obj);
    if (idx < 0)
        return &scrollable->header;
    struct guiObject *next = selectable_at(scrollable, idx + 1);
    // Rows without selectable objects are scrolled over, so Down always lands on the next control.
    while (!next && scrollable->cur_row + scrollable->visible_rows < scrollable->item_count) {
        int old_row = scrollable->cur_row;
        // The index is carried along because its object is gone once it leaves the window. With
        // one selectable child in each of 4 rows, index 3 becomes 2 after a step, and 3 is the new
        // row. If the window did not move, the loop must stop or it would never end.
        idx = create_objs(scrollable, 0, 1, idx);
        if (scrollable->cur_row == old_row)
            break;
        // A reference that went out above has a negative index, so the search resumes at the first
        // selectable child in view.
        next = selectable_at(scrollable, idx + 1 < 0 ? 0 : idx + 1);
    }
    return next;
}

struct guiObject *GUI_ScrollableGetPrevSelectable(struct guiScrollable *scrollable, struct guiObject *obj)
{
    if (!obj) {
        create_scrollable_objs(scrollable, scrollable->item_count, 0);
        struct guiObject *last = scrollable->num_selectable ? selectable_at(scrollable, scrollable->num_selectable - 1)
                                                            : NULL;
        return last ? last : &scrollable->header;
    }
    int idx = selectable_index(scrollable, obj);
    if (idx < 0)
        return &scrollable->header;
    struct guiObject *prev = selectable_at(scrollable, idx - 1);
    while (!prev && scrollable->cur_row > 0) {
        int old_row = scrollable->cur_row;
        idx = create_objs(scrollable, 0, -1, idx);
        if (scrollable->cur_row == old_row)
            break;
        // With index 0 and a new row above holding two selectable children, idx becomes 2 and want
        // 1, the last control of that row. A row without any leaves want at -1 and the loop goes
        // on.
        int want = idx - 1;
        if (want >= scrollable->num_selectable)
            want = scrollable->num_selectable - 1;
        prev = selectable_at(scrollable, want);
    }
    return prev;
}

// Takes a row of the whole list but hands the callback its place in the window: row 7 with cur_row
// 5 is asked for as 2. Rows out of view give NULL.
struct guiObject *GUI_GetScrollableObj(struct guiScrollable *scrollable, int row, int col)
{
    if (row < scrollable->cur_row || row >= scrollable->cur_row + scrollable->visible_rows ||
        !scrollable->getobj_cb)
        return NULL;
    return scrollable->getobj_cb(row - scrollable->cur_row, col, scrollable->cb_data);
}

struct guiObject *GUI_ShowScrollableRowCol(struct guiScrollable *scrollable, int row, int col)
{
    if (row < 0 || row >= scrollable->item_count)
        return NULL;
    if (!scrollable->head || row < scrollable->cur_row) {
        create_scrollable_objs(scrollable, row, 0);
    } else if (row >= scrollable->cur_row + scrollable->visible_rows) {
        // The first row that still shows `row` at the bottom of the view.
        int first = row;
        // Moves the window no further than needed: with one-unit rows and 4 in view from row 0,
        // showing row 6 makes row 3 the first.
        int units = row_units(scrollable, row);
        while (first > 0 && units_fit(scrollable, units + row_units(scrollable, first - 1))) {
            first--;
            units += row_units(scrollable, first);
        }
        create_scrollable_objs(scrollable, first, 0);
    }
    return GUI_GetScrollableObj(scrollable, row, col);
}

// Packs the first row in view and the child's index into one number: cur_row 5 and index 2 give
// 0x502, or 1282. An object outside the list counts as index 0.
int GUI_ScrollableGetObjRowOffset(struct guiScrollable *scrollable, struct guiObject *obj)
{
    int idx = obj ? selectable_index(scrollable, obj) : -1;
    return (scrollable->cur_row << 8) | (idx < 0 ? 0 : idx);
}

struct guiObject *GUI_ShowScrollableRowOffset(struct guiScrollable *scrollable, int row_idx)
{
    if (row_idx < 0)
        row_idx = 0;
    int row = row_idx >> 8;
    int idx = row_idx & 0xFF;
    // The index counts from the first row in view, so that row is restored before the index is
    // used.
    if (!scrollable->head || row != scrollable->cur_row)
        create_scrollable_objs(scrollable, row, 0);
    if (scrollable->num_selectable == 0)
        return &scrollable->header;
    // The rows may hold fewer selectable children than when the number was made, so the index is
    // held to the last one.
    if (idx >= scrollable->num_selectable)
        idx = scrollable->num_selectable - 1;
    return selectable_at(scrollable, idx);
}

int GUI_ScrollableCurrentRow(struct guiScrollable *scrollable) { return scrollable->cur_row; }
int GUI_ScrollableVisibleRows(struct guiScrollable *scrollable) { return scrollable->visible_rows; }
