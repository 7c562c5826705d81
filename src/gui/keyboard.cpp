// The on-screen keyboard: letters, symbols or a number pad, driven by the navigation buttons.
#include <string.h>
#include "gui/gui_int.h"
#include "misc.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"
#include "services/music.h"

// Special keys, stored in the rows as control characters.
#define KEY_SYMBOLS 1           // ".?12"
#define KEY_LETTERS 2           // "ABC"
#define KEY_DONE 6
#define KEY_DEL 8
#define KEY_CAPS 9

#define NUM_ROWS 4
#define KEY_W 11
#define KEY_H 12

// The first index is the layout, the second the row, and a key's column is its index in the row
// string. Loops over a row stop at the terminating zero, so no key can have the code 0. A hex
// escape takes in any hex digits that follow it, so \x09 can stand before Z but could not stand
// before a letter from A to F.
static const char *const layouts[3][NUM_ROWS] = {
    {"QWERTYUIOP", "ASDFGHJKL", "\x09ZXCVBNM\x08", "\x01 \x06"},
    {"123", "456", "789\x08", "0\x06"},
    {"1234567890", "-/:#()$&@\"", ".,?!'\x08", "\x02 \x06"},
};

static unsigned press_cb(u32 button, u8 flags, void *data);

// A layout number outside the table falls back to the first layout, so callers can index the row
// without a check of their own.
static const char *row_keys(const struct guiKeyboard *kb, int row)
{
    return layouts[kb->layout < 3 ? kb->layout : 0][row];
}

static u8 is_special(char c)
{
    return c == KEY_SYMBOLS || c == KEY_LETTERS || c == KEY_DONE || c == KEY_DEL || c == KEY_CAPS || c == ' ';
}

// The box of key `col` of `row`.
static void key_box(const struct guiKeyboard *kb, int row, int col, struct guiBox *box)
{
    const char *keys = row_keys(kb, row);
    char c = keys[col];
    box->width = KEY_W;
    box->height = KEY_H;
    // Special keys have fixed boxes, at the y their row would give: 2 * 12 + 14 = 38 for CAPS and
    // DEL, 3 * 12 + 14 = 50 for the bottom row. Moving one to another row of the table would not
    // move its box.
    switch (c) {
    case KEY_SYMBOLS:
    case KEY_LETTERS: box->x = 0; box->y = 50; box->width = 29; return;
    case ' ': box->x = 29; box->y = 50; box->width = 69; return;
    case KEY_DONE: box->x = 98; box->y = 50; box->width = 29; return;
    case KEY_CAPS: box->x = 0; box->y = 38; box->width = 23; return;
    case KEY_DEL: box->x = 104; box->y = 38; box->width = 23; return;
    default: break;
    }
    // The other keys form one centred run, in which special keys take no place. On a screen 128
    // wide the seven letters of ZXCVBNM take 77, so Z (col 1, pos 0) starts at (128 - 77) / 2 =
    // 25, just right of CAPS.
    int run = 0, pos = 0;
    for (int i = 0; keys[i]; i++) {
        if (is_special(keys[i]))
            continue;
        if (i < col)
            pos++;
        run++;
    }
    box->x = pos * KEY_W + (LCD_WIDTH - KEY_W * run) / 2;
    box->y = row * KEY_H + 14;
}

// Must follow a change of row, col or layout: press_key acts on the cached current_key, not on the
// table, and would otherwise act on the previous key.
static void update_current(struct guiKeyboard *kb)
{
    kb->current_key = row_keys(kb, kb->row)[kb->col];
    kb->flags |= KEYBOARD_KEY_CURRENT;
}

// The text is edited in place in the caller's buffer. max_len is the largest value on the number
// pad but the greatest length in the other layouts, where the buffer needs max_len + 1 bytes. The
// button callback holds a pointer to the keyboard, so the object must stay alive until finish
// unregisters it.
struct guiObject *GUI_CreateKeyboard(struct guiKeyboard *keyboard, u8 type, char *text, s32 max_len,
                                     guiKeyboardDoneCb done_cb, int *result)
{
    struct guiObject *obj = &keyboard->header;
    gui_init_object(obj, Keyboard, OBJ_MODAL, 0, 0, LCD_WIDTH, LCD_HEIGHT);
    keyboard->layout = type < 3 ? type : (u8)KEYBOARD_ALPHA;
    keyboard->text = text;
    keyboard->max_len = max_len;
    keyboard->CallBack = done_cb;
    keyboard->result = result;
    keyboard->row = 0;
    keyboard->col = 0;
    keyboard->flags = 0;
    update_current(keyboard);
    connect_object(obj);
    BUTTON_RegisterCallback(&keyboard->action,
                            GUI_BUT_LEFT | GUI_BUT_RIGHT | GUI_BUT_DOWN | GUI_BUT_UP | GUI_BUT_ENTER | GUI_BUT_EXIT,
                            BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY, press_cb, keyboard);
    return obj;
}

static const char *key_text(const struct guiKeyboard *kb, char c, char *buf)
{
    switch (c) {
    case KEY_SYMBOLS: return ".?12";
    case KEY_LETTERS: return "ABC";
    case KEY_DONE: return "DONE";
    case KEY_DEL: return "DEL";
    case KEY_CAPS: return "CAP";
    case ' ': return "";
    default: break;
    }
    // Letters show in lower case unless CAPS is on, the same rule type_key applies, so the key
    // face matches what gets typed. The result may point into buf, which must outlive its use.
    buf[0] = (c >= 'A' && c <= 'Z' && !(kb->flags & KEYBOARD_CAPS)) ? (char)(c - 'A' + 'a') : c;
    buf[1] = 0;
    return buf;
}

static void draw_key(const struct guiKeyboard *kb, int row, int col)
{
    char c = row_keys(kb, row)[col];
    u16 fg, bg;
    if (c == KEY_DONE) {
        fg = Display.keyboard.fg_key3;
        bg = Display.keyboard.bg_key3;
    } else if (c == KEY_CAPS || c == KEY_DEL || c == KEY_SYMBOLS || c == KEY_LETTERS) {
        fg = Display.keyboard.fg_key2;
        bg = Display.keyboard.bg_key2;
    } else {
        fg = Display.keyboard.fg_key1;
        bg = Display.keyboard.bg_key1;
    }
    if (fg == bg)               // a theme without keyboard colours: ink on background
        fg = GUI_INK, bg = 0;
    struct guiBox box;
    key_box(kb, row, col, &box);
    u8 current = (kb->flags & KEYBOARD_KEY_CURRENT) && row == kb->row && col == kb->col;
    if (current) {
        // Filled in ink with the text in the background colour, also for a key whose colours already
        // put it on ink (DONE): swapping its colours would show the current key as a plain box.
        u16 fill = fg ? fg : bg;
        // One pixel less than the key's box on each side keeps a gap between neighbouring keys.
        LCD_FillRect(box.x, box.y, box.width - 1, box.height - 1, fill);
        bg = 0;
    } else {
        LCD_FillRect(box.x, box.y, box.width - 1, box.height - 1, bg);
        LCD_DrawRect(box.x, box.y, box.width - 1, box.height - 1, fg);
    }
    char buf[2];
    const char *str = key_text(kb, c, buf);
    u16 w, h;
    gui_text_size(str, &w, &h);
    LCD_SetFontColor(current ? bg : fg);
    gui_print(box.x + ((int)box.width - 1 - (int)w) / 2 + 1, box.y + ((int)box.height - 1 - (int)h) / 2 + 1, str);
}

void GUI_DrawKeyboard(struct guiObject *obj)
{
    struct guiKeyboard *kb = (struct guiKeyboard *)obj;
    LCD_FillRect(0, 0, LCD_WIDTH, LCD_HEIGHT, Display.keyboard.bg_color);
    u8 font = Display.keyboard.font ? Display.keyboard.font : Display.font[0].font;
    // The font has to be set before the keys are drawn, because draw_key measures and prints in
    // the current font.
    LCD_SetFont(font);
    for (int row = 0; row < NUM_ROWS; row++) {
        const char *keys = row_keys(kb, row);
        for (int col = 0; keys[col]; col++)
            draw_key(kb, row, col);
    }
    LCD_DrawRoundRect(1, 1, 126, 11, 3, GUI_INK);
    u16 w, h;
    // The height comes from a fixed letter, not from the text, so the line stays in place while
    // the text changes or is empty.
    gui_text_size("A", &w, &h);
    LCD_SetFontColor(0xFFFF);
    gui_print(3, (11 - (int)h) / 2 + 1, kb->text ? kb->text : "");
}

static void finish(struct guiKeyboard *kb, int result)
{
    // Leaving with 0 overwrites the caller's value, but DONE keeps one that is already positive: 5
    // stays 5 after DONE and becomes 0 after Exit, while -1 becomes 1 after DONE.
    if (kb->result && (result == 0 || *kb->result <= 0))
        *kb->result = result;
    // Unregistering comes first, so the keyboard no longer receives buttons when the callback runs
    // and may, for example, open another page.
    BUTTON_UnregisterCallback(&kb->action);
    if (kb->CallBack)
        kb->CallBack(&kb->header, kb->result);
}

static void type_key(struct guiKeyboard *kb, char c)
{
    if (!kb->text)
        return;
    size_t len = strlen(kb->text);
    if (c == KEY_DEL) {
        if (len)
            kb->text[len - 1] = 0;
    } else if (kb->layout == KEYBOARD_NUM) {
        // The number is rebuilt from the text rather than appended to, which drops leading zeros:
        // "0" and then 5 gives "5". With a maximum of 100, "12" and then 5 gives 125 and the key
        // is ignored.
        s64 value = 0;
        // A text already above the maximum (the caller's) stops counting before it can overflow.
        for (const char *p = kb->text; *p >= '0' && *p <= '9' && value <= kb->max_len; p++)
            value = value * 10 + (*p - '0');
        value = value * 10 + (c - '0');
        if (value > kb->max_len)
            return;
        tfp_sprintf(kb->text, "%d", (int)value);
    } else {
        // A full text refuses the key with a sound and stays as it is; this check also keeps the
        // terminating zero below inside max_len + 1 bytes.
        if ((s32)len >= kb->max_len) {
            MUSIC_Play(MUSIC_MAXLEN);
            return;
        }
        if (c >= 'A' && c <= 'Z' && !(kb->flags & KEYBOARD_CAPS))
            c = (char)(c - 'A' + 'a');
        kb->text[len] = c;
        kb->text[len + 1] = 0;
    }
    GUI_Redraw(&kb->header);
}

// Acts on the current key as Enter does; a long press of DEL empties the text.
static void press_key(struct guiKeyboard *kb, u8 long_press)
{
    char c = kb->current_key;
    switch (c) {
    case KEY_CAPS:
        kb->flags ^= KEYBOARD_CAPS;
        GUI_Redraw(&kb->header);
        break;
    case KEY_SYMBOLS:
    case KEY_LETTERS:
        // The current position stays on the switch key, which now holds the opposite code, so a
        // second Enter returns to the letters.
        kb->layout = (c == KEY_SYMBOLS && kb->layout == KEYBOARD_ALPHA) ? KEYBOARD_SPECIAL : KEYBOARD_ALPHA;
        {
            size_t n = strlen(row_keys(kb, kb->row));
            if (kb->col >= n)
                kb->col = (u8)(n - 1);
        }
        update_current(kb);
        GUI_Redraw(&kb->header);
        break;
    case KEY_DONE:
        finish(kb, 1);
        break;
    case KEY_DEL:
        // Without a text, a long press falls through to type_key, which returns at once.
        if (long_press && kb->text) {
            kb->text[0] = 0;
            GUI_Redraw(&kb->header);
            break;
        }
        type_key(kb, c);
        break;
    default:
        if (c)
            type_key(kb, c);
        break;
    }
}

static void move(struct guiKeyboard *kb, int drow, int dcol)
{
    if (dcol) {
        int n = (int)strlen(row_keys(kb, kb->row));
        // Adding n keeps the remainder from going negative: left from column 0 of ten keys gives
        // (0 - 1 + 10) % 10 = 9.
        kb->col = (u8)((kb->col + dcol + n) % n);
    } else {
        kb->row = (u8)((kb->row + drow + NUM_ROWS) % NUM_ROWS);
        int n = (int)strlen(row_keys(kb, kb->row));
        // Rows differ in length, so the column is cut to the new row's last key: down from P
        // (column 9) lands on L (column 8). The old column is not remembered on the way back.
        if (kb->col >= n)
            kb->col = (u8)(n - 1);
    }
    update_current(kb);
    GUI_Redraw(&kb->header);
}

static unsigned press_cb(u32 button, u8 flags, void *data)
{
    struct guiKeyboard *kb = (struct guiKeyboard *)data;
    u8 long_press = (flags & BUTTON_LONGPRESS) ? 1 : 0;
    // After finish the keyboard is not touched again, since the done callback may have given it
    // up. The result is 1 on each path, also when the key changed nothing.
    if (button & GUI_BUT_EXIT) {
        finish(kb, 0);
        return 1;
    }
    if (button & GUI_BUT_ENTER) {
        press_key(kb, long_press);
        return 1;
    }
    MUSIC_Play(MUSIC_KEY_PRESSING);
    if (button & GUI_BUT_RIGHT)
        move(kb, 0, 1);
    else if (button & GUI_BUT_LEFT)
        move(kb, 0, -1);
    else if (button & GUI_BUT_DOWN)
        move(kb, 1, 0);
    else if (button & GUI_BUT_UP)
        move(kb, -1, 0);
    return 1;
}

void GUI_TouchKeyboard(struct guiObject *obj, struct touch *coords, s8 press_type)
{
    struct guiKeyboard *kb = (struct guiKeyboard *)obj;
    // The key acts when the touch ends, not when it starts; until then a moving finger just
    // changes the current key. A touch that ends off the keys therefore acts on the last key it
    // crossed.
    if (!coords || press_type < 0) {
        if (kb->flags & KEYBOARD_KEY_CURRENT)
            press_key(kb, 0);
        return;
    }
    for (int row = 0; row < NUM_ROWS; row++) {
        const char *keys = row_keys(kb, row);
        for (int col = 0; keys[col]; col++) {
            struct guiBox box;
            key_box(kb, row, col, &box);
            if (coords_in_box(&box, coords)) {
                // Redraws only when the finger reaches a different key, as each redraw repaints
                // the whole screen.
                if (kb->row != row || kb->col != col) {
                    kb->row = (u8)row;
                    kb->col = (u8)col;
                    update_current(kb);
                    GUI_Redraw(obj);
                }
                return;
            }
        }
    }
}
