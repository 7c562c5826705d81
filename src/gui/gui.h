// GUI toolkit: screen objects in one linked list, drawing and dirty redraw, selection and button
// navigation, modal dialogs, and the widgets. Every widget's memory belongs to the caller: a
// GUI_Create... function fills the record it is given, links it at the end of the list and marks it
// dirty; the toolkit never allocates. Coordinates are screen pixels, (0, 0) top left.
#pragma once
#include "common.h"
#include "config/display.h"
#include "mixer/buttons.h"

// ---- Object header ----

enum GUIType {
    Button = 1,
    Label = 2,
    Image = 3,
    Dialog = 6,
    XYGraph = 7,
    BarGraph = 8,
    TextSelect = 9,
    Listbox = 10,
    Keyboard = 11,
    Scrollbar = 12,
    Scrollable = 13,
    Rect = 14,
};

#define OBJ_USED 0x01           // linked into a list
#define OBJ_HIDDEN 0x02         // not drawn, not selectable, not touchable
#define OBJ_MODAL 0x04          // while shown, input and redraw start at this object
#define OBJ_DIRTY 0x08          // redrawn at the next refresh
#define OBJ_TRANSPARENT 0x10    // does not cover its box: the box is cleared before each redraw
#define OBJ_SELECTABLE 0x20     // can take the selection
#define OBJ_SCROLLABLE 0x40     // lives in the child list of a Scrollable

struct guiBox {
    u16 x, y, width, height;
};

struct guiObject {
    struct guiBox box;
    struct guiObject *next;
    enum GUIType Type;
    u8 flags;
};

// A touch point, or a button press turned into one.
struct touch {
    u16 x, y;
};

// Frames of an image strip: frame `index` lies `index` x height rows below (x_off, y_off).
struct ImageProps {
    const char *file;
    u8 width;
    u8 height;
    u16 x_off;
    u16 y_off;
};

// ---- Widget records ----

typedef const char *(*guiLabelTextCb)(struct guiObject *obj, const void *data);
typedef void (*guiLabelPressCb)(struct guiObject *obj, s8 press_type, const void *data);

struct guiLabel {
    struct guiObject header;
    struct LabelDesc desc;
    guiLabelTextCb strCallback;
    guiLabelPressCb pressCallback;
    const void *cb_data;
    u8 autosize;                // LABEL_FIT_...: the sides created 0, which follow the text
};
#define LABEL_FIT_WIDTH 0x01
#define LABEL_FIT_HEIGHT 0x02

enum { BUTTON_STD = 0 };        // the standard 37 x 15 button
#define BUTTON_STD_WIDTH 37
#define BUTTON_STD_HEIGHT 15

typedef void (*guiButtonPressCb)(struct guiObject *obj, const void *data);

struct guiButton {
    struct guiObject header;
    struct LabelDesc desc;
    const struct ImageProps *image;
    guiLabelTextCb strCallback;
    guiButtonPressCb CallBack;
    const void *cb_data;
    u8 enable;
};

struct guiRect {
    struct guiObject header;
    struct LabelDesc desc;
};

struct guiImage {
    struct guiObject header;
    const char *file;
    u16 x_off, y_off;
    u32 crc;                    // checksum of the file name, to spot a changed name in the same buffer
    guiLabelPressCb CallBack;
    const void *cb_data;
};

#define TEXTSELECT_PLATE 4      // kind of the plate form (the only one on this screen)
#define TEXTSELECT_ENABLED 0x01 // flags: arrows shown, value can be stepped
#define TEXTSELECT_PRESSABLE 0x02 // flags: Enter / a touch in the middle fires the press callback

typedef const char *(*guiTextSelectValueCb)(struct guiObject *obj, int dir, void *data);
typedef void (*guiTextSelectPressCb)(struct guiObject *obj, void *data);
typedef void (*guiTextSelectInputCb)(struct guiObject *obj, int src, int value, void *data);

struct guiTextSelect {
    struct guiObject header;
    const struct ImageProps *button;
    s8 state;                   // 0 idle, 1 left held, 2 right held, 4 middle held; bit 7: long press stepped
    u8 type;
    guiTextSelectValueCb ValueCB;
    guiTextSelectPressCb SelectCB;
    guiTextSelectInputCb InputValueCB;
    void *cb_data;
    struct LabelDesc desc;
    u8 flags;
};

enum DialogType { dtOk = 0, dtCancel = 1, dtOkCancel = 2, dtNone = 3 };

typedef void (*guiDialogCloseCb)(u8 result, void *data);

struct guiDialog {
    struct guiObject header;
    struct guiBox txtbox;       // area of the text; 0 x 0 until first drawn
    struct guiButton but1;
    struct guiButton but2;
    const char *title;
    guiLabelTextCb string_cb;
    guiDialogCloseCb CallBack;
    void *cbData;
    struct guiObject *prev_selected;  // reselected when the dialog closes
};

typedef int (*guiScrollbarChangeCb)(void *data, u8 pos, s8 direction, void *extra);

struct guiScrollbar {
    struct guiObject header;
    u8 num_items;
    u8 cur_pos;
    u8 state;                   // touch zone held: 0 none, 1 above the thumb, 2 below
    guiScrollbarChangeCb callback;
    void *parent;
    void *extra;
};

typedef const char *(*guiListboxTextCb)(u8 idx, void *data);
typedef void (*guiListboxSelectCb)(struct guiObject *obj, u16 selected, void *data);

enum { LISTBOX_VERTICAL = 0, LISTBOX_HORIZONTAL = 1 };   // kind: Down/Up or Right/Left step the rows

struct guiListbox {
    struct guiObject header;
    struct LabelDesc desc;
    u8 entry_height;
    u8 visible;
    u8 item_count;
    u8 top;
    s16 selected;
    u8 kind;
    struct guiScrollbar scrollbar;
    guiListboxTextCb string_cb;
    guiListboxSelectCb select_cb;
    guiListboxSelectCb longpress_cb;
    void *cb_data;
    struct buttonAction action;
};

enum { KEYBOARD_ALPHA = 0, KEYBOARD_NUM = 1, KEYBOARD_SPECIAL = 2 };
#define KEYBOARD_CAPS 0x01
#define KEYBOARD_KEY_CURRENT 0x02

typedef void (*guiKeyboardDoneCb)(struct guiObject *obj, int *result);

struct guiKeyboard {
    struct guiObject header;
    u8 row;
    u8 col;
    char current_key;
    char *text;                 // the caller's buffer: max_len + 1 bytes (number pad: room for "%d")
    s32 max_len;                // maximum length, or the maximum value on the number pad
    u8 flags;                   // KEYBOARD_CAPS, KEYBOARD_KEY_CURRENT
    u8 layout;
    guiKeyboardDoneCb CallBack;
    int *result;                // 1 done, 0 cancelled (set before CallBack)
    struct buttonAction action;
};

typedef int (*guiScrollableRowCb)(int absrow, int relrow, int y, void *data);
typedef struct guiObject *(*guiScrollableGetObjCb)(int relrow, int col, void *data);
typedef int (*guiScrollableSizeCb)(int absrow, void *data);

#define SCROLLABLE_MAX_ROWS 32 // rows in view at most

struct guiScrollable {
    struct guiObject header;
    u8 item_count;
    u8 row_height;
    u8 num_selectable;
    u8 cur_row;
    u8 visible_rows;
    u8 max_visible_rows;
    struct guiObject *head;     // the objects of the rows in view
    u8 row_selectable[SCROLLABLE_MAX_ROWS]; // selectable objects of each row in view
    struct guiScrollbar scrollbar;
    guiScrollableRowCb row_cb;
    guiScrollableGetObjCb getobj_cb;
    guiScrollableSizeCb size_cb;
    void *cb_data;
};

enum {
    BAR_HORIZONTAL = 0,
    BAR_VERTICAL = 1,
    TRIM_HORIZONTAL = 2,        // grows from the left
    TRIM_INVHORIZONTAL = 3,     // grows from the right
    TRIM_VERTICAL = 4,
};

typedef s32 (*guiBarGraphValueCb)(void *data);

struct guiBarGraph {
    struct guiObject header;
    s16 min;
    s16 max;
    u8 direction;
    guiBarGraphValueCb CallBack;
    void *cb_data;
};

typedef s32 (*guiXYGraphValueCb)(s32 xval, void *data);
typedef u8 (*guiXYGraphPointCb)(s16 *x, s16 *y, u8 pos, void *data);
typedef u8 (*guiXYGraphTouchCb)(s16 x, s16 y, void *data);

struct guiXYGraph {
    struct guiObject header;
    s16 min_x, min_y, max_x, max_y;
    u16 grid_x, grid_y;
    guiXYGraphValueCb CallBack;
    guiXYGraphPointCb point_cb;
    guiXYGraphTouchCb touch_cb;
    void *cb_data;
};

// ---- Object list, drawing and selection (gui.cpp) ----

void GUI_Reset(void);                   // forgets every object and all toolkit state (start-up, tests)
void GUI_RemoveObj(struct guiObject *obj);      // unlinks obj (and what it owns); ignored for NULL
void GUI_RemoveAllObjects(void);        // unlinks every object; the next refresh redraws the screen
void GUI_RemoveHierObjects(struct guiObject *obj); // unlinks obj and every object after it
void GUI_SetHidden(struct guiObject *obj, u8 hidden); // shows or hides obj; marks it dirty on change
void GUI_Redraw(struct guiObject *obj); // marks obj dirty
void GUI_RedrawAllObjects(void);        // marks every shown object (and scrollable children) dirty
u8 GUI_ObjectNeedsRedraw(struct guiObject *obj); // returns 1 when obj is dirty
void GUI_DrawObject(struct guiObject *obj);     // draws obj by its type and clears its dirty flag
void GUI_DrawObjects(void);             // draws every shown object in list order
void GUI_DrawBackground(u16 x, u16 y, u16 w, u16 h); // clears an area (nothing for a zero size)
void GUI_RefreshScreen(void);           // redraws what is dirty, then shows the screen
void GUI_DrawScreen(void);              // redraws everything, then shows the screen
struct guiObject *GUI_IsModal(void);    // returns the open dialog or first shown modal object, or NULL
struct guiObject *GUI_GetSelected(void);        // returns the selected object, or NULL
struct guiObject *GUI_SetSelected(struct guiObject *obj); // selects obj (ignored for NULL); returns obj
void GUI_SetSelectable(struct guiObject *obj, u8 selectable); // sets or clears OBJ_SELECTABLE
u8 GUI_IsSelectable(struct guiObject *obj);     // returns 1 when obj has OBJ_SELECTABLE
void GUI_Select1stSelectableObj(void);  // selects the first selectable object of the list, if any
void GUI_SelectionNotify(void (*notify_cb)(struct guiObject *obj)); // callback told of each selection change
struct guiObject *GUI_GetNextSelectable(struct guiObject *obj); // next selectable (wraps); NULL when none
struct guiObject *GUI_GetPrevSelectable(struct guiObject *obj); // previous selectable (wraps); NULL when none
void GUI_HandleButtons(u8 enable);      // registers (1) or removes (0) the navigation button handler
void GUI_HandleModalButtons(u8 enable); // registers (1) or removes (0) the dialog button handler
u8 GUI_CheckTouch(struct touch *coords, s8 long_press); // presses the object under a point; 1 if one took it
void GUI_TouchRelease(void);            // releases the pressed object (fires buttons)
void GUI_HandleInput(int source, int value); // hands a moved input to the selected source selector
void GUI_GetSize(struct guiObject *obj, int *width, int *height); // returns obj's box size
u8 GUI_IsEmpty(void);                   // returns 1 when no object is linked
u8 coords_in_box(struct guiBox *box, struct touch *coords); // returns 1 when the point lies in the box
void GUI_DrawImageHelper(u16 x, u16 y, const struct ImageProps *gui_image, u8 idx); // draws frame idx of a strip

// ---- Label (label.cpp) ----

// Creates a label; a zero w or h follows the text, a given side stays (any style but underline then draws as
// STYLE_NONE); a font of 0 takes Display.font[0]'s. Without a text callback the data is the text.
struct guiObject *GUI_CreateLabelBox(struct guiLabel *label, u16 x, u16 y, u16 width, u16 height,
                                     const struct LabelDesc *desc, guiLabelTextCb strCallback,
                                     guiLabelPressCb pressCallback, const void *data);
#define GUI_CreateLabel(lbl, x, y, cb, desc, data) GUI_CreateLabelBox(lbl, x, y, 0, 0, &(desc), cb, NULL, data)
void GUI_DrawLabel(struct guiObject *obj);      // draws a label (inverted when selected)
void GUI_TouchLabel(struct guiObject *obj, struct touch *coords, s8 press_type); // calls the press callback
void GUI_SetLabelDesc(struct guiLabel *label, const struct LabelDesc *desc); // new style; dirty when changed
// The label renderer: text in a styled box; w or h 0 takes the text's size.
void GUI_DrawLabelHelper(u16 obj_x, u16 obj_y, u16 obj_w, u16 obj_h, const char *str,
                         const struct LabelDesc *desc, u8 is_selected);

// ---- Button (button.cpp) ----

// Creates a standard button (kind BUTTON_STD, 37 x 15) in Display.font[0]'s font.
struct guiObject *GUI_CreateButton(struct guiButton *button, u16 x, u16 y, int type,
                                   guiLabelTextCb strCallback, guiButtonPressCb CallBack, const void *data);
// Creates a button of its own size and style; a zero w or h takes the text's size.
struct guiObject *GUI_CreateButtonPlateText(struct guiButton *button, u16 x, u16 y, u16 width, u16 height,
                                            const struct LabelDesc *desc, guiLabelTextCb strCallback,
                                            guiButtonPressCb CallBack, const void *data);
int GUI_ButtonWidth(int type);          // returns the width of a button kind (37; 0 for unknown kinds)
int GUI_ButtonHeight(int type);         // returns the height of a button kind (15; 0 for unknown kinds)
void GUI_ButtonEnable(struct guiObject *obj, u8 enable); // sets the enable byte; dirty on change
u8 GUI_IsButtonEnabled(struct guiObject *obj);  // returns the enable byte
void GUI_DrawButton(struct guiObject *obj);     // draws a button (filled when selected or pressed)

// ---- Rect (rect.cpp) ----

struct guiObject *GUI_CreateRect(struct guiRect *rect, u16 x, u16 y, u16 width, u16 height,
                                 const struct LabelDesc *desc); // creates a plain rectangle
void GUI_DrawRect(struct guiObject *obj);       // draws a rectangle

// ---- Image (image.cpp) ----

// Creates an image window of w x h at (x_off, y_off) of file; selectable with a press callback.
struct guiObject *GUI_CreateImageOffset(struct guiImage *image, u16 x, u16 y, u16 width, u16 height,
                                        u16 x_off, u16 y_off, const char *file,
                                        guiLabelPressCb CallBack, const void *cb_data);
#define GUI_CreateImage(img, x, y, w, h, file) GUI_CreateImageOffset(img, x, y, w, h, 0, 0, file, NULL, NULL)
void GUI_ChangeImage(struct guiImage *image, const char *file, u16 x_off, u16 y_off); // new image, same box
void GUI_ReplaceImage(struct guiImage *image, const char *file, u16 x_off, u16 y_off); // new image and its size
void GUI_DrawImage(struct guiObject *obj);      // draws an image (outlined when selected)
void GUI_TouchImage(struct guiObject *obj, struct touch *coords, s8 press_type); // calls the press callback

// ---- Text selector (textsel.cpp) ----

// Creates a text selector: a value between arrows; pressCb may be NULL (then not pressable).
struct guiObject *GUI_CreateTextSelectPlate(struct guiTextSelect *select, u16 x, u16 y, u16 width, u16 height,
                                            const struct LabelDesc *desc, guiTextSelectPressCb select_cb,
                                            guiTextSelectValueCb value_cb, void *cb_data);
// The same, also told of moved inputs through GUI_HandleInput.
struct guiObject *GUI_CreateTextSourcePlate(struct guiTextSelect *select, u16 x, u16 y, u16 width, u16 height,
                                            const struct LabelDesc *desc, guiTextSelectPressCb select_cb,
                                            guiTextSelectValueCb value_cb, guiTextSelectInputCb input_cb,
                                            void *cb_data);
void GUI_TextSelectEnable(struct guiTextSelect *select, u8 enable); // arrows on/off; dirty on change
u8 GUI_IsTextSelectEnabled(struct guiObject *obj);      // returns 1 when the arrows are on
void GUI_TextSelectEnablePress(struct guiTextSelect *select, u8 enable); // pressable on/off (round box)
// Steps value by step (dir +-1) or big step (dir +-2 or more) within min..max; sets *changed.
int GUI_TextSelectHelper(int value, int min, int max, int dir, int step, int bigstep, int *changed);
void GUI_PressTextSelect(struct guiObject *obj, u32 button, s8 press_type); // Left 9, Right 10, Enter 13
void GUI_TouchTextSelect(struct guiObject *obj, struct touch *coords, s8 press_type); // touch; NULL, -1 releases
void GUI_DrawTextSelect(struct guiObject *obj); // draws a text selector

// ---- Dialog (dialog.cpp) ----

// Creates a modal dialog with buttons (enum DialogType); without a text callback data is the text.
struct guiObject *GUI_CreateDialog(struct guiDialog *dialog, u16 x, u16 y, u16 width, u16 height,
                                   const char *title, guiLabelTextCb string_cb, guiDialogCloseCb CallBack,
                                   enum DialogType buttons, void *data);
void DialogClose(struct guiObject *obj, u8 result);  // closes the dialog, then calls its close callback
void GUI_DrawDialog(struct guiObject *obj);     // draws a dialog (frame the first time, then the text)

// ---- Scrollable (scrollable.cpp) ----

// Creates a scrollable list of item_count rows; row_cb creates a row's objects and returns how many
// of them are selectable; size_cb (may be NULL) gives a row's height in row units.
struct guiObject *GUI_CreateScrollable(struct guiScrollable *scrollable, u16 x, u16 y, u16 width, u16 height,
                                       u8 row_height, u8 item_count, guiScrollableRowCb row_cb,
                                       guiScrollableGetObjCb getobj_cb, guiScrollableSizeCb size_cb,
                                       void *data);
void GUI_DrawScrollable(struct guiObject *obj); // draws the child list
void GUI_RemoveScrollableObjs(struct guiObject *obj);  // removes the children
struct guiScrollable *GUI_FindScrollableParent(struct guiObject *obj); // the scrollable holding obj, or NULL
// Returns the selectable child after obj (the first, from the top, for NULL), scrolling down as
// needed; NULL past the last row; the scrollable itself when obj is not one of its children.
struct guiObject *GUI_ScrollableGetNextSelectable(struct guiScrollable *scrollable, struct guiObject *obj);
// Returns the selectable child before obj (the last, from the end, for NULL), scrolling up as needed;
// NULL above the first row; the scrollable itself when obj is not one of its children.
struct guiObject *GUI_ScrollableGetPrevSelectable(struct guiScrollable *scrollable, struct guiObject *obj);
// Returns the object at an absolute row (and column) when that row is in view, else NULL.
struct guiObject *GUI_GetScrollableObj(struct guiScrollable *scrollable, int row, int col);
// Scrolls so that row is in view; returns its object at col (NULL when there is none).
struct guiObject *GUI_ShowScrollableRowCol(struct guiScrollable *scrollable, int row, int col);
// Returns cur_row x 256 + obj's index among the selectable children (a position to restore later).
int GUI_ScrollableGetObjRowOffset(struct guiScrollable *scrollable, struct guiObject *obj);
// Restores a position from GUI_ScrollableGetObjRowOffset; returns the child to select (or NULL).
struct guiObject *GUI_ShowScrollableRowOffset(struct guiScrollable *scrollable, int row_idx);
int GUI_ScrollableCurrentRow(struct guiScrollable *scrollable);  // returns the first row in view
int GUI_ScrollableVisibleRows(struct guiScrollable *scrollable); // returns the rows created

// ---- Scroll bar (scrollbar.cpp) ----

// Creates a 4-pixel wide scroll bar; cb (may be NULL) is asked to move its owner on touches.
struct guiObject *GUI_CreateScrollbar(struct guiScrollbar *scrollbar, u16 x, u16 y, u16 height, u8 num_items,
                                      void *parent, guiScrollbarChangeCb cb, void *extra);
void GUI_SetScrollbar(struct guiScrollbar *scrollbar, u8 pos); // moves the thumb; dirty on change
u8 GUI_GetScrollbarNumItems(struct guiScrollbar *scrollbar);   // returns num_items
void GUI_DrawScrollbar(struct guiObject *obj);  // draws a scroll bar (nothing below 2 items)
void GUI_TouchScrollbar(struct guiObject *obj, struct touch *coords, s8 press_type); // steps the owner

// ---- List box (listbox.cpp) ----

// Creates a list box of text rows; selected < 0 selects nothing; kind LISTBOX_VERTICAL/HORIZONTAL.
struct guiObject *GUI_CreateListBoxPlateText(struct guiListbox *listbox, u16 x, u16 y, u16 width, u16 height,
                                             u8 item_count, s16 selected, const struct LabelDesc *desc, u8 kind,
                                             guiListboxTextCb string_cb, guiListboxSelectCb select_cb,
                                             guiListboxSelectCb longpress_cb, void *data);
void GUI_ListBoxSelect(struct guiListbox *listbox, u16 selected); // selects a row and scrolls it into view
void GUI_DrawListbox(struct guiObject *obj, u8 redraw_all);       // draws the rows in view
void GUI_TouchListbox(struct guiObject *obj, struct touch *coords, s8 press_type); // selects the row touched

// ---- Keyboard (keyboard.cpp) ----

// Creates the modal on-screen keyboard editing text (max_len chars, or a number up to max_len on the
// number pad); done_cb is called with *result 1 (DONE) or 0 (Exit).
struct guiObject *GUI_CreateKeyboard(struct guiKeyboard *keyboard, u8 type, char *text, s32 max_len,
                                     guiKeyboardDoneCb done_cb, int *result);
void GUI_DrawKeyboard(struct guiObject *obj);   // draws the whole keyboard and its text field
void GUI_TouchKeyboard(struct guiObject *obj, struct touch *coords, s8 press_type); // key under point; release types

// ---- Bar graph (bargraph.cpp) ----

// Creates a bar graph (BAR_... or TRIM_... direction) showing cb's value between min and max.
struct guiObject *GUI_CreateBarGraph(struct guiBarGraph *graph, u16 x, u16 y, u16 width, u16 height, s16 min,
                                     s16 max, u8 direction, guiBarGraphValueCb cb, void *data);
void GUI_DrawBarGraph(struct guiObject *obj);   // draws a bar graph

// ---- XY graph (xygraph.cpp) ----

// Creates an XY graph plotting cb over min_x..max_x with grid lines every gridx / gridy value units.
struct guiObject *GUI_CreateXYGraph(struct guiXYGraph *graph, u16 x, u16 y, u16 width, u16 height,
                                    s16 min_x, s16 min_y, s16 max_x, s16 max_y, u16 gridx, u16 gridy,
                                    guiXYGraphValueCb cb, guiXYGraphPointCb point_cb,
                                    guiXYGraphTouchCb touch_cb, void *data);
void GUI_DrawXYGraph(struct guiObject *obj);    // draws an XY graph
void GUI_TouchXYGraph(struct guiObject *obj, struct touch *coords, s8 press_type); // hands a touch to touch_cb
