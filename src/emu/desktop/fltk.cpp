// The desktop board's window: the enlarged screen, the input and channel read-outs, the key map and
// the close prompt, on FLTK 1.3.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Output.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <stdarg.h>
#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include "target.h"
#include "misc.h"
#include "emu/emu.h"
#include "emu/desktop/desktop.h"
#include "emu/desktop/joystick.h"
#include "emu/desktop/record.h"
#include "emu/headless/headless.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "config/model.h"
#include "config/tx.h"

#define WINDOW_TITLE "Kestrelix Vezi 7V"
#define READOUTS_W 320                  // the read-outs' part of the window, right of the screen
#define READOUTS_H 240

// The screen is enlarged zoom times (2 unless --zoom says otherwise); the read-outs keep their size
// and move right of it, centred in height when the screen is the taller.
static int zoom = 2;
static int image_w, image_h, window_w, window_h;
int image_ypos;
static u8 scaled[LCD_HEIGHT * DESKTOP_MAX_ZOOM * LCD_WIDTH * DESKTOP_MAX_ZOOM * 3];
static char start_dir[4096];            // the directory the emulator started in: screenshots go there

void DESKTOP_SetZoom(int z)
{
    zoom = z < 1 ? 1 : z > DESKTOP_MAX_ZOOM ? DESKTOP_MAX_ZOOM : z;
}

class mywin : public Fl_Window {
public:
    mywin(int w, int h) : Fl_Window(w, h, WINDOW_TITLE) {}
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
    for (int y = 0; y < image_h; y++)
        for (int x = 0; x < image_w; x++)
            memcpy(&scaled[(y * image_w + x) * 3], &gui.image[((y / zoom) * LCD_WIDTH + x / zoom) * 3], 3);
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

static volatile int shot_requested;

int mywin::handle_input(int event)
{
    switch (event) {
    case FL_KEYDOWN:
        if (Fl::event_key() == FL_F + 12) {
            // Taken where the main loop stands between two passes, so never of a half-drawn screen.
            shot_requested = 1;
            return 1;
        }
        redraw();
        RECORD_KeyDown(key_text(), Fl::event_key(), Fl::event_state(FL_SHIFT) != 0);
        return 1;
    case FL_KEYUP:
        if (Fl::event_key() == FL_F + 12)
            return 1;
        RECORD_KeyUp(key_text(), Fl::event_key(), Fl::event_state(FL_SHIFT) != 0);
        return 1;
    case FL_PUSH:
    case FL_DRAG:
        EMU_Touch(Fl::event_x() - screen_box->x(), Fl::event_y() - screen_box->y());
        return 1;
    case FL_RELEASE:
        EMU_TouchEnd();
        return 1;
    case FL_FOCUS:
        return 1;
    case FL_UNFOCUS:
        // The releases of keys held now go to the window that took the keyboard: without this their
        // buttons would stay held (a trim running on to its end) until the keys were pressed again.
        RECORD_ReleaseAll();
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
        RECORD_KeyDown('\'', '\'', 0);     // the power switch, as the power key (and so recorded)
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

// ---- Screenshots (F12) ----

static char title[200];
static int shot_number;                 // the last number used

static void restore_title(void *data)
{
    (void)data;
    main_window->label(WINDOW_TITLE);
}

static void show_in_title(const char *text)
{
    snprintf(title, sizeof(title), "%s: %s", WINDOW_TITLE, text);
    main_window->label(title);
    Fl::remove_timeout(restore_title);
    Fl::add_timeout(4.0, restore_title);
}

static int exists(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (f)
        fclose(f);
    return f != NULL;
}

// Writes the screen to the start directory as kestrelix-NNN.png (1:1) and, at a zoom other than 1,
// kestrelix-NNN-xZ.png as the window shows it; NNN is the first number whose files do not exist yet.
static void take_shot(void)
{
    shot_requested = 0;
    char name[64], zname[64], path[4096 + 64], zpath[4096 + 64];
    for (;;) {
        shot_number++;
        snprintf(name, sizeof(name), "kestrelix-%03d.png", shot_number);
        snprintf(zname, sizeof(zname), "kestrelix-%03d-x%d.png", shot_number, zoom);
        snprintf(path, sizeof(path), "%s/%s", start_dir, name);
        snprintf(zpath, sizeof(zpath), "%s/%s", start_dir, zname);
        if (!exists(path) && !exists(zpath))
            break;
    }
    char text[160];
    if (!HEADLESS_WriteScreenPng(path, 1) || (zoom != 1 && !HEADLESS_WriteScreenPng(zpath, zoom))) {
        fprintf(stderr, "kestrelix-emu: cannot write %s\n", zoom != 1 ? zpath : path);
        snprintf(text, sizeof(text), "cannot write %s", name);
    } else if (zoom != 1) {
        snprintf(text, sizeof(text), "%s, %s", name, zname);
    } else {
        snprintf(text, sizeof(text), "%s", name);
    }
    show_in_title(text);
    char note[200];
    snprintf(note, sizeof(note), "F12: %s", text);
    RECORD_Comment(note);
}

// ---- The joystick: read on its own thread, applied here, on the main thread, as the keys are ----

static std::atomic<int> joystick_pending;
static char joystick_map[4096 + 64];

static void joystick_apply(void *data)
{
    (void)data;
    joystick_pending = 0;
    int entered = DESKTOP_EnterFirmware();
    JOY_Apply();
    DESKTOP_LeaveFirmware(entered);
}

// On the reader thread: one wake-up of the main thread until it has applied what is there.
static void joystick_notify(void)
{
    if (!joystick_pending.exchange(1))
        Fl::awake(joystick_apply, NULL);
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
    if (!getcwd(start_dir, sizeof(start_dir)))
        strlcpy(start_dir, ".", sizeof(start_dir));
    image_w = LCD_WIDTH * zoom;
    image_h = LCD_HEIGHT * zoom;
    window_w = image_w + READOUTS_W;
    window_h = image_h > READOUTS_H ? image_h : READOUTS_H;
    int dx = image_w - LCD_WIDTH * 2, dy = (window_h - READOUTS_H) / 2;
    main_window = new mywin(window_w, window_h);
    image_ypos = (window_h - image_h) / 2;
    screen_box = new image_box(0, image_ypos, image_w, image_h);
    EMU_ResetState();
    LCD_Clear(0);
    for (int i = 0; i < NUM_INPUTS; i++) {
        int input = i + 1;
        if (input <= 4)
            strlcpy(input_labels[i], EMU_StickName(input), sizeof(input_labels[i]));
        else
            INPUT_SourceName(input_labels[i], input);
        int x = dx + (input <= 7 ? 346 : 486);
        int y = dy + 5 + 20 * (input <= 7 ? input - 1 : input - 8);
        input_out[i] = new readout(x, y, 60, 15, input_labels[i]);
        input_out[i]->textsize(10);
        input_out[i]->labelsize(10);
    }
    for (int i = 0; i < 12; i++) {
        snprintf(chan_labels[i], sizeof(chan_labels[i]), "Ch%d", i + 1);
        int x = dx + (i < 4 ? 306 : i < 8 ? 406 : 516);
        chan_out[i] = new readout(x, dy + 155 + 20 * (i % 4), 50, 15, chan_labels[i]);
        chan_out[i]->textsize(10);
        chan_out[i]->labelsize(10);
    }
    main_window->end();
    main_window->show();
    main_window->callback(close_window);
    Fl::add_check(update_channels, NULL);
    Fl::check();
    RECORD_Start(DESKTOP_ClockStartMs());
    snprintf(joystick_map, sizeof(joystick_map), "%s/filesystem/vezi7v/joystick.ini", start_dir);
    JOY_StartThread(joystick_map, joystick_notify);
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

// Each pass of the main loop scans the buttons right after this check, so the key releases held back
// until a scan had seen their press are settled here. Before the first pass no scan follows (the
// start-up's own checks): a key tapped while the firmware starts waits for the first pass. Keys that
// came before a close request reach the firmware before the prompt: it waits for the passes that
// scan them (a trim stepped just before "Save & Exit" is saved).
int PWR_CheckPowerSwitch(void)
{
    Fl::check();
    if (shot_requested)
        take_shot();
    if (close_requested && !gui.powerdown && (gui.first_tick || !RECORD_KeysPending()))
        ask_close();
    if (!gui.first_tick)
        RECORD_ButtonScan();
    return gui.powerdown;
}

void PWR_Sleep(void)
{
    DESKTOP_WaitIdle(0.1);
    if (shot_requested)
        take_shot();
}

void PWR_Shutdown(void)
{
    DESKTOP_Exit(0);
}
