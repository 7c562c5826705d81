// The desktop board's window: the enlarged screen, the input and channel read-outs, the key map and
// the close prompt, on FLTK 1.3.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Output.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "target.h"
#include "misc.h"
#include "emu/emu.h"
#include "emu/desktop/desktop.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "config/model.h"
#include "config/tx.h"

#define IMAGE_W (LCD_WIDTH * 2)
#define IMAGE_H (LCD_HEIGHT * 2)
#define WINDOW_W (IMAGE_W + 320)
#define WINDOW_H (IMAGE_H > 240 ? IMAGE_H : 240)

int image_ypos;
static u8 scaled[IMAGE_H * IMAGE_W * 3];

class mywin : public Fl_Window {
public:
    mywin(int w, int h) : Fl_Window(w, h, "Kestrelix Vezi 7V") {}
    int handle(int event) override;
    int handle_input(int event);
};

class image_box : public Fl_Box {
public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    void draw() override;
};

// A read-out takes neither focus nor clicks, so every key reaches the window's key map.
class readout : public Fl_Output {
public:
    readout(int x, int y, int w, int h, const char *l) : Fl_Output(x, y, w, h, l) {}
    int handle(int event) override
    {
        switch (event) {
        case FL_FOCUS: case FL_PUSH: case FL_DRAG: case FL_RELEASE: case FL_KEYBOARD: case FL_KEYUP:
            return 0;
        default:
            return Fl_Output::handle(event);
        }
    }
};

static mywin *main_window;
static image_box *screen_box;
static readout *input_out[NUM_INPUTS];
static readout *chan_out[12];
static s32 shown_input[NUM_INPUTS], shown_chan[12];
static char input_labels[NUM_INPUTS][16];
static char chan_labels[12][16];

static void pixel_mult(void)
{
    for (int y = 0; y < IMAGE_H; y++)
        for (int x = 0; x < IMAGE_W; x++)
            memcpy(&scaled[(y * IMAGE_W + x) * 3], &gui.image[((y / 2) * LCD_WIDTH + x / 2) * 3], 3);
}

void image_box::draw()
{
    pixel_mult();
    fl_draw_image(scaled, x(), y(), w(), h(), 3);
}

static int key_text(void)
{
    const char *t = Fl::event_text();
    return t ? (u8)t[0] : 0;
}

// Events arrive inside PWR_Sleep's wait too, when the timer thread may be running the handlers in
// place of the main thread: what they change is the firmware's, so they claim it first.
int mywin::handle(int event)
{
    int entered = DESKTOP_EnterFirmware();
    int r = handle_input(event);
    DESKTOP_LeaveFirmware(entered);
    return r;
}

int mywin::handle_input(int event)
{
    switch (event) {
    case FL_KEYDOWN:
        redraw();
        EMU_KeyDown(key_text(), Fl::event_key(), Fl::event_state(FL_SHIFT) != 0);
        return 1;
    case FL_KEYUP:
        EMU_KeyUp(key_text(), Fl::event_key(), Fl::event_state(FL_SHIFT) != 0);
        return 1;
    case FL_PUSH:
    case FL_DRAG:
        EMU_Touch(Fl::event_x() - screen_box->x(), Fl::event_y() - screen_box->y());
        return 1;
    case FL_RELEASE:
        EMU_TouchEnd();
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
        return 1;
    default:
        return Fl_Window::handle(event);
    }
}

static void set_readout(readout *o, s32 *shown, s32 value, int force)
{
    if (!force && *shown == value)
        return;
    char buf[32];
    EMU_FormatReadout(buf, sizeof(buf), value);
    *shown = value;
    if (!o->value() || strcmp(o->value(), buf) != 0)
        o->value(buf);
}

static void update_channels(void *data)
{
    (void)data;
    static int first = 1;
    if (!main_window)
        return;
    int entered = DESKTOP_EnterFirmware();
    for (int i = 0; i < NUM_INPUTS; i++)
        set_readout(input_out[i], &shown_input[i], CHAN_ReadInput(i + 1), first);
    for (int i = 0; i < 12; i++)
        set_readout(chan_out[i], &shown_chan[i], Channels[i], first);
    first = 0;
    DESKTOP_LeaveFirmware(entered);
}

// Closing the window only raises a request: the toolkit runs this callback inside any event check,
// which the firmware makes in the middle of a redraw or an edit, so the prompt waits for the next
// power-switch check, where the main loop stands between two passes.
static volatile int close_requested;

static void close_window(Fl_Widget *w, void *data)
{
    (void)w;
    (void)data;
    close_requested = 1;
}

// The close prompt. Saving is the default (Return); Cancel (Escape, or closing the prompt itself)
// goes back to the emulator, so a close by mistake loses nothing. "Save & Exit" turns the power switch
// off, and the main loop saves and ends exactly as for the power key; "Exit" ends without saving.
static void ask_close(void)
{
    char save[32];
    snprintf(save, sizeof(save), "%s && %s\n", "Save", "Exit");
    // The toolkit lays the buttons out right to left: Cancel, then the default, then Exit.
    int choice = fl_choice_n(" ", "Cancel", save, "Exit");
    close_requested = 0;
    if (choice == 1)
        gui.powerdown = 1;
    else if (choice == 2)
        DESKTOP_Exit(0);
}

// A fatal toolkit error (the display connection lost) ends the process as the power switch does,
// with the timer thread stopped first, instead of the toolkit's plain exit.
static void toolkit_fatal(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fputc('\n', stderr);
    DESKTOP_Exit(1);
}

static volatile int toolkit_threads;

void DESKTOP_WakeMain(void)
{
    // The toolkit's wake-up writes to its own pipe: no lock, so it is safe from the timer thread.
    if (toolkit_threads)
        Fl::awake((void *)0);
}

void DESKTOP_ToolkitWait(double seconds)
{
    Fl::wait(seconds);
}

void LCD_Init(void)
{
    Fl::fatal = toolkit_fatal;
    // Sets up the toolkit's wake-up from other threads (the main thread holds the lock from now on,
    // and the toolkit lets it go only while it waits).
    Fl::lock();
    toolkit_threads = 1;
    Fl::visual(FL_RGB);
    main_window = new mywin(WINDOW_W, WINDOW_H);
    image_ypos = (WINDOW_H - IMAGE_H) / 2;
    screen_box = new image_box(0, image_ypos, IMAGE_W, IMAGE_H);
    EMU_ResetState();
    LCD_Clear(0);
    for (int i = 0; i < NUM_INPUTS; i++) {
        int input = i + 1;
        if (input <= 4)
            strlcpy(input_labels[i], EMU_StickName(input), sizeof(input_labels[i]));
        else
            INPUT_SourceName(input_labels[i], input);
        int x = input <= 7 ? 346 : 486;
        int y = 5 + 20 * (input <= 7 ? input - 1 : input - 8);
        input_out[i] = new readout(x, y, 60, 15, input_labels[i]);
        input_out[i]->textsize(10);
        input_out[i]->labelsize(10);
    }
    for (int i = 0; i < 12; i++) {
        snprintf(chan_labels[i], sizeof(chan_labels[i]), "Ch%d", i + 1);
        int x = i < 4 ? 306 : i < 8 ? 406 : 516;
        chan_out[i] = new readout(x, 155 + 20 * (i % 4), 50, 15, chan_labels[i]);
        chan_out[i]->textsize(10);
        chan_out[i]->labelsize(10);
    }
    main_window->end();
    main_window->show();
    main_window->callback(close_window);
    Fl::add_check(update_channels, NULL);
    Fl::check();
    gui.first_tick = 1;
}

void EMUBOARD_ProcessEvents(void)
{
    Fl::check();
    Fl::flush();
}

void EMUBOARD_Repaint(void)
{
    if (screen_box)
        screen_box->redraw();
    Fl::check();
}

int PWR_CheckPowerSwitch(void)
{
    Fl::check();
    if (close_requested && !gui.powerdown)
        ask_close();
    return gui.powerdown;
}

void PWR_Sleep(void)
{
    DESKTOP_WaitIdle(0.1);
}

void PWR_Shutdown(void)
{
    DESKTOP_Exit(0);
}
