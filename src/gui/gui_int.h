// Toolkit-internal interface shared by gui.cpp and the widget files; pages use gui.h only.
#pragma once
#include "gui/gui.h"
#include "target.h"

#define GUI_INK 0xFFFF

// Button masks of the navigation buttons (bit = 1 << (code - 1)).
#define GUI_BUT_LEFT 0x100
#define GUI_BUT_RIGHT 0x200
#define GUI_BUT_DOWN 0x400
#define GUI_BUT_UP 0x800
#define GUI_BUT_ENTER 0x1000
#define GUI_BUT_EXIT 0x2000

void connect_object(struct guiObject *obj);     // appends obj to the list, sets OBJ_USED and OBJ_DIRTY
// Fills a new widget's header: its type, flags and box.
void gui_init_object(struct guiObject *obj, enum GUIType type, u8 flags, u16 x, u16 y, u16 width, u16 height);
void gui_connect_into(struct guiObject **head);  // links new objects into head's list (NULL: the main list)
u8 gui_get_full_redraw(void);                   // returns the pending full-redraw state (0, 1 or 2)
void gui_set_full_redraw(u8 value);             // restores a saved full-redraw state
u8 gui_full_redraw_pending(void);               // returns 1 while a full redraw is being drawn or pending
struct guiObject *gui_dialog(void);             // returns the open dialog, or NULL
void gui_set_dialog(struct guiObject *dialog, struct guiObject *default_button); // opens (or clears) it
struct guiObject *gui_first_object(void);       // returns the head of the main list, or NULL
struct guiObject *gui_touched(void);            // returns the pressed object, or NULL
void gui_unlink(struct guiObject **head, struct guiObject *obj); // unlinks obj from a list; clears OBJ_USED
void gui_set_selected_raw(struct guiObject *obj); // sets the selection without notification or redraw

// Text helpers over the font module.
void gui_text_size(const char *str, u16 *w, u16 *h);   // measures str in the current font
void gui_print(int x, int y, const char *str);         // prints str at (x, y) in the current font and colour
