// Joysticks and gamepads through SDL2's joystick and game-controller API. Nothing here touches the
// firmware: JOY_Update leaves the sticks' values and the switches' press counts in atomic words, and
// JOY_Apply moves the board's controls from them through the session recorder, as a key would.
#include <SDL.h>
#include <atomic>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>
#include <string>
#include "target.h"
#include "misc.h"
#include "emu/emu.h"
#include "emu/desktop/joystick.h"
#include "emu/desktop/record.h"
#include "config/ini.h"

#define NO_VALUE INT32_MIN

static JoyMap file_map;
static int have_file_map;
static JoyMap map;                      // the map of the open device
static SDL_Joystick *joy;
static SDL_GameController *pad;
static SDL_JoystickID joy_id = -1;
static char joy_path[256];
static int joy_virtual;
static int sdl_up;

// Written by the reader, read by JOY_Apply: each stick's value (NO_VALUE: not mapped yet) and each
// switch's count of presses.
static std::atomic<s32> target[JOY_STICKS];
static std::atomic<u32> presses[JOY_SWITCHES];
static s32 applied[JOY_STICKS];
static u32 applied_presses[JOY_SWITCHES];

static const char *const stick_names[JOY_STICKS] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};
static const char *const switch_names[JOY_SWITCHES] = {"HOLD", "FMODE", "SWA", "SWB"};

// ---- The map ----

void JOY_DefaultMap(JoyMap *m, int gamepad)
{
    // Mode 2 on a gamepad: its left stick is the transmitter's left stick (throttle and rudder), its
    // right stick the right one. SDL's vertical axes grow downwards, a transmitter's upwards. A gamepad
    // gets a small dead zone against its sticks' drift; a plain joystick (a transmitter on USB) none.
    static const s8 pad_axes[JOY_STICKS] = {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_LEFTY,
                                            SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_LEFTX};
    static const s8 pad_buttons[JOY_SWITCHES] = {SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                 SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_X,
                                                 SDL_CONTROLLER_BUTTON_Y};
    static const s8 joy_axes[JOY_STICKS] = {2, 1, 3, 0};
    for (int i = 0; i < JOY_STICKS; i++) {
        m->stick[i].axis = gamepad ? -1 : joy_axes[i];
        m->stick[i].pad_axis = gamepad ? pad_axes[i] : -1;
        m->stick[i].invert = i == 1 || i == 2;
        m->stick[i].deadzone = gamepad ? 5 : 0;
    }
    for (int i = 0; i < JOY_SWITCHES; i++) {
        m->button[i] = gamepad ? -1 : (s8)i;
        m->pad_button[i] = gamepad ? pad_buttons[i] : -1;
    }
}

static void clear_map(JoyMap *m)
{
    for (auto &s : m->stick)
        s = {-1, -1, 0, 0};
    for (int i = 0; i < JOY_SWITCHES; i++)
        m->button[i] = m->pad_button[i] = -1;
}

// Names compare without case, blanks or underscores: "SW A", "sw_a" and "SWA" are one name.
static std::string squash(const char *s)
{
    std::string r;
    for (; *s; s++)
        if (*s != ' ' && *s != '_')
            r += (char)tolower((unsigned char)*s);
    return r;
}

static int index_of(const char *const *names, int n, const char *name)
{
    for (int i = 0; i < n; i++)
        if (squash(names[i]) == squash(name))
            return i;
    return -1;
}

// A number 0..max, or -1.
static int small_number(const char *v, int max)
{
    char *end;
    long n = strtol(v, &end, 10);
    return end != v && !*end && n >= 0 && n <= max ? (int)n : -1;
}

struct MapReader {
    JoyMap *map;
    char *why;
    int why_size;
    int bad;
};

static int map_line(void *user, const char *section, const char *name, const char *value)
{
    MapReader *r = (MapReader *)user;
    int stick = index_of(stick_names, JOY_STICKS, section);
    int ok = 0;
    if (stick >= 0) {
        JoyAxisMap *a = &r->map->stick[stick];
        if (!strcasecmp(name, "axis")) {
            int n = small_number(value, 127);
            SDL_GameControllerAxis p = SDL_GameControllerGetAxisFromString(value);
            ok = n >= 0 || p != SDL_CONTROLLER_AXIS_INVALID;
            if (ok) {
                a->axis = (s8)n;
                a->pad_axis = n >= 0 ? -1 : (s8)p;
            }
        } else if (!strcasecmp(name, "invert")) {
            int n = small_number(value, 1);
            ok = n >= 0;
            if (ok)
                a->invert = (u8)n;
        } else if (!strcasecmp(name, "deadzone")) {
            int n = small_number(value, 50);
            ok = n >= 0;
            if (ok)
                a->deadzone = (u8)n;
        }
    } else if (!strcasecmp(section, "switches")) {
        int sw = index_of(switch_names, JOY_SWITCHES, name);
        int n = small_number(value, 127);
        SDL_GameControllerButton p = SDL_GameControllerGetButtonFromString(value);
        ok = sw >= 0 && (n >= 0 || p != SDL_CONTROLLER_BUTTON_INVALID);
        if (ok) {
            r->map->button[sw] = (s8)n;
            r->map->pad_button[sw] = n >= 0 ? -1 : (s8)p;
        }
    }
    if (!ok && !r->bad) {
        r->bad = 1;
        snprintf(r->why, (size_t)r->why_size, "[%s] %s = %s is not known", section, name, value);
    }
    return 1;
}

int JOY_ReadMap(const char *path, JoyMap *m, char *why, int why_size)
{
    if (why_size > 0)
        why[0] = 0;
    clear_map(m);
    MapReader r = {m, why, why_size, 0};
    int rc = CONFIG_IniParse(path, map_line, &r);
    if (rc == INI_MISSING) {
        JOY_DefaultMap(m, 1);
        return 0;
    }
    if (rc == INI_UNREADABLE) {
        snprintf(why, (size_t)why_size, "cannot read it");
        return -1;
    }
    return r.bad ? -1 : 1;
}

// ---- Devices ----

static void close_device(void)
{
    if (pad)
        SDL_GameControllerClose(pad);
    else if (joy)
        SDL_JoystickClose(joy);
    pad = NULL;
    joy = NULL;
    joy_id = -1;
    joy_path[0] = 0;
}

static void open_device(int index)
{
    if (SDL_IsGameController(index))
        pad = SDL_GameControllerOpen(index);
    joy = pad ? SDL_GameControllerGetJoystick(pad) : SDL_JoystickOpen(index);
    if (!joy)
        return;
    joy_id = SDL_JoystickInstanceID(joy);
    const char *path = SDL_JoystickPath(joy);
    strlcpy(joy_path, path ? path : "", sizeof(joy_path));
    joy_virtual = SDL_JoystickIsVirtual(index);
    if (have_file_map)
        map = file_map;
    else
        JOY_DefaultMap(&map, pad != NULL);
    const char *name = pad ? SDL_GameControllerName(pad) : SDL_JoystickName(joy);
    printf("kestrelix-emu: %s '%s' connected (%d axes, %d buttons)\n", pad ? "gamepad" : "joystick",
           name ? name : "?", SDL_JoystickNumAxes(joy), SDL_JoystickNumButtons(joy));
    fflush(stdout);
}

static void open_first(void)
{
    for (int i = 0; i < SDL_NumJoysticks() && !joy; i++)
        open_device(i);
}

static s32 scale(int raw, const JoyAxisMap *a)
{
    s32 v = raw >= 0 ? raw * 10000 / 32767 : raw * 10000 / 32768;
    if (a->invert)
        v = -v;
    s32 dz = a->deadzone * 100;
    if (v > -dz && v < dz)
        return 0;
    // Outside the dead zone the rest of the travel spans the whole scale, so the ends stay the ends.
    return dz ? (v > 0 ? v - dz : v + dz) * 10000 / (10000 - dz) : v;
}

static int read_sticks(void)
{
    int moved = 0;
    for (int i = 0; i < JOY_STICKS; i++) {
        const JoyAxisMap *a = &map.stick[i];
        int raw;
        if (a->pad_axis >= 0 && pad)
            raw = SDL_GameControllerGetAxis(pad, (SDL_GameControllerAxis)a->pad_axis);
        else if (a->axis >= 0 && a->axis < SDL_JoystickNumAxes(joy))
            raw = SDL_JoystickGetAxis(joy, a->axis);
        else
            continue;
        s32 v = scale(raw, a);
        if (target[i].exchange(v) != v)
            moved = 1;
    }
    return moved;
}

static int press(const s8 *buttons, int button)
{
    int moved = 0;
    for (int i = 0; i < JOY_SWITCHES; i++)
        if (buttons[i] >= 0 && buttons[i] == button) {
            presses[i]++;
            moved = 1;
        }
    return moved;
}

int JOY_Update(void)
{
    if (!sdl_up)
        return 0;
    SDL_PumpEvents();
    SDL_Event e;
    int moved = 0;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (e.type) {
        case SDL_JOYDEVICEADDED:
            if (!joy)
                open_device(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            if (joy && e.jdevice.which == joy_id) {
                // The sticks keep the values they had; the keys move them on from there.
                printf("kestrelix-emu: joystick disconnected\n");
                fflush(stdout);
                close_device();
                open_first();
            }
            break;
        case SDL_JOYBUTTONDOWN:
            if (joy && e.jbutton.which == joy_id)
                moved |= press(map.button, e.jbutton.button);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (pad && e.cbutton.which == joy_id)
                moved |= press(map.pad_button, e.cbutton.button);
            break;
        default:
            break;
        }
    }
    if (joy)
        moved |= read_sticks();
    return moved;
}

void JOY_Apply(void)
{
    for (int i = 0; i < JOY_STICKS; i++) {
        s32 v = target[i].load();
        if (v != NO_VALUE && v != applied[i]) {
            applied[i] = v;
            RECORD_Stick(i, v);
        }
    }
    for (int i = 0; i < JOY_SWITCHES; i++) {
        u32 n = presses[i].load();
        for (; applied_presses[i] != n; applied_presses[i]++)
            RECORD_Flip(i);
    }
}

int JOY_Connected(void) { return joy != NULL; }

const char *JOY_DevicePath(int *is_virtual)
{
    *is_virtual = joy && joy_virtual;
    return joy && joy_path[0] ? joy_path : NULL;
}

int JOY_Init(const char *map_path)
{
    for (int i = 0; i < JOY_STICKS; i++)
        target[i] = applied[i] = NO_VALUE;
    for (int i = 0; i < JOY_SWITCHES; i++)
        presses[i] = applied_presses[i] = 0;
    char why[160];
    have_file_map = map_path && JOY_ReadMap(map_path, &file_map, why, sizeof(why)) != 0;
    if (have_file_map && why[0])
        fprintf(stderr, "kestrelix-emu: %s: %s\n", map_path, why);
    // SDL must leave the process's signals alone (the clock parks the main thread with one), and
    // reads every device through the kernel's event interface, which the reader thread can wait on.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
        return 0;
    sdl_up = 1;
    return 1;
}

void JOY_Quit(void)
{
    if (!sdl_up)
        return;
    close_device();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    SDL_Quit();
    sdl_up = 0;
}

// ---- The reader thread ----
// It sleeps in poll() on: its stop event; an inotify watch of /dev/input (a device node appears or goes);
// and its own handle on the open device's node, which turns readable with the very events SDL reads from
// its handle. After a change of /dev/input it looks a few times over the next seconds (the node's
// permissions and SDL's device list follow shortly after the node); otherwise it waits without a
// time-out. Only a device whose node is unknown (neither a node nor SDL's own virtual device) is read
// on a 10 ms timer.

static pthread_t reader;
static int reader_started;
static int stop_fd = -1;
static const char *reader_map;
static void (*reader_notify)(void);

static u64 mono_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (u64)t.tv_sec * 1000 + (u64)t.tv_nsec / 1000000;
}

static void drain(int fd)
{
    char buf[1024];
    while (read(fd, buf, sizeof(buf)) > 0) {
    }
}

static void *reader_main(void *arg)
{
    (void)arg;
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, NULL);
    if (!JOY_Init(reader_map))
        return NULL;
    if (getenv("KESTRELIX_VIRTUAL_JOYSTICK")) {
        // A gamepad of SDL's own, for measuring the emulator with a device connected and no hardware.
        SDL_VirtualJoystickDesc d;
        memset(&d, 0, sizeof(d));
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "virtual gamepad";
        SDL_JoystickAttachVirtualEx(&d);
    }
    int ino = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    int watch = ino >= 0 ? inotify_add_watch(ino, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB) : -1;
    int dev_fd = -1;
    char dev_path[256] = "";
    u64 look_until = mono_ms() + 3000;
    for (;;) {
        if (JOY_Update() && reader_notify)
            reader_notify();
        int is_virtual;
        const char *path = JOY_DevicePath(&is_virtual);
        if (!path || strcmp(path, dev_path) != 0) {
            if (dev_fd >= 0)
                close(dev_fd);
            dev_fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            strlcpy(dev_path, path && dev_fd >= 0 ? path : "", sizeof(dev_path));
        }
        struct pollfd fds[3] = {{stop_fd, POLLIN, 0}, {ino, POLLIN, 0}, {dev_fd, POLLIN, 0}};
        int timeout = -1;
        u64 now = mono_ms();
        if (now < look_until || watch < 0)
            timeout = watch < 0 ? 3000 : 100;   // without a watch, new devices are looked for every 3 s
        if (JOY_Connected() && dev_fd < 0 && !is_virtual)
            timeout = 10;
        int n = poll(fds, 3, timeout);
        if (n < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            drain(ino);
            look_until = mono_ms() + 3000;
        }
        if (fds[2].revents & POLLIN)
            drain(dev_fd);
        if (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // The device went away: SDL sees it on its next look.
            close(dev_fd);
            dev_fd = -1;
            dev_path[0] = 0;
            look_until = mono_ms() + 3000;
        }
    }
    if (dev_fd >= 0)
        close(dev_fd);
    if (ino >= 0)
        close(ino);
    JOY_Quit();
    return NULL;
}

int JOY_StartThread(const char *map_path, void (*notify)(void))
{
    // SDL connects to the session bus when it starts, and without a bus address the bus library forks
    // to launch a bus daemon for the display. A fork from this many-threaded process can leave the
    // child hung before its exec (an allocator lock another thread held at the fork, as under the
    // address sanitizer), and the reader thread then waits for it forever, and the exit with it.
    // Joysticks need no bus: with none given, name one that cannot exist, so the connection just
    // fails. Set here on the main thread, before the reader thread starts and reads it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 0);
    reader_map = map_path;
    reader_notify = notify;
    stop_fd = eventfd(0, EFD_CLOEXEC);
    if (stop_fd < 0 || pthread_create(&reader, NULL, reader_main, NULL) != 0)
        return 0;
    reader_started = 1;
    return 1;
}

void JOY_StopThread(void)
{
    if (!reader_started)
        return;
    u64 one = 1;
    if (write(stop_fd, &one, sizeof(one)) < 0) {
    }
    pthread_join(reader, NULL);
    reader_started = 0;
}
