// kestrelix-run scripts: virtual-time runs of the firmware driven by key presses, waits and checks.
#include <errno.h>
#include <sys/stat.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <limits.h>
#include <string>
#include <vector>
#include <sstream>
#include "target.h"
#include "main.h"
#include "emu/emu.h"
#include "emu/headless/golden.h"
#include "emu/headless/headless.h"
#include "emu/headless/runner.h"
#include "emu/headless/fontsheet.h"
#include "emu/radio/capture.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "services/telemetry.h"
#include "services/battery.h"

namespace {

enum CmdKind { C_WAIT, C_DOWN, C_UP, C_KEY, C_SHOT, C_EXPECT_SHOT, C_PRINT_INPUTS, C_PRINT_CHANNELS, C_PRINT_TONES,
               C_EXPECT_CHANNEL, C_EXPECT_INPUT, C_FONTSHEET,
               // Commands of the services and the radio, one a line.
               C_BATTERY,
               C_TELEMETRY,
               C_PRINT_TELEMETRY,
               C_RADIO,
               C_SETTLE,
               C_PRINT_WIRED,
               C_RESTART,
               C_STICK,
};

struct Cmd {
    CmdKind kind;
    int line;
    long a = 0, b = 0, tol = 0;         // numbers: wait ms, button bit, channel, value, scale
    std::string text;                   // file or input name
    std::vector<std::pair<int, int>> keys; // key code, shift
    std::vector<std::string> words;     // a radio command as written
};

struct Run {
    std::vector<Cmd> cmds;
    size_t pc = 0;
    u32 wait_left = 0;
    int settle = 0;                     // after a press: 1 until a main-loop pass is due, 2 until it ran
    u32 settle_left = 0;                // ms a settle may last (no pass comes while the firmware starts up)
    bool active = false;
    bool restart = false;               // a power-off under way is followed by a new start-up
    jmp_buf env;
    FILE *out = stdout, *err = stderr;
    std::string cwd;
    int golden_updates = 0;             // golden images an update run rewrote
};

Run R;

const char *const button_names[] = {"TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+",
    "TRIMRH-", "TRIMRH+", "Left", "Right", "Down", "Up", "Enter", "Exit"};

int button_bit(const std::string &name)
{
    for (unsigned i = 0; i < ARRAY_SIZE(button_names); i++)
        if (strcasecmp(button_names[i], name.c_str()) == 0)
            return (int)i;
    return -1;
}

bool parse_long(const std::string &s, long *v)
{
    if (s.empty())
        return false;
    char *end;
    errno = 0;
    *v = strtol(s.c_str(), &end, 10);
    return *end == 0 && errno != ERANGE;
}

// A value or tolerance of an expect: within the 32-bit range of channels and inputs.
bool parse_value(const std::string &s, long *v)
{
    return parse_long(s, v) && *v >= INT32_MIN && *v <= INT32_MAX;
}

bool parse_tol(const std::string &s, long *v)
{
    return parse_value(s, v) && *v >= 0;
}

// Input names compare without case, blanks or underscores: "SW A0", "sw_a0" and "SWA0" are one name.
std::string squash(const std::string &s)
{
    std::string r;
    for (char c : s)
        if (c != ' ' && c != '_')
            r += (char)tolower((unsigned char)c);
    return r;
}

// Inputs 1-4 are physical stick axes: named by position (RIGHT_H, LEFT_V, RIGHT_V, LEFT_H) as in the
// window, or by control function (AIL, ELE, THR, RUD), which the stick mode maps to an axis.
int input_by_name(const std::string &name)
{
    char buf[32];
    for (int i = 1; i <= NUM_STICKS; i++)
        if (squash(EMU_StickName(i)) == squash(name))
            return i;
    for (int i = 1; i <= NUM_INPUTS; i++)
        if (squash(INPUT_SourceName(buf, i)) == squash(name))
            return i <= NUM_STICKS ? (int)MIXER_MapChannel((unsigned)i) : i;
    return 0;
}

// A telemetry value id of the running kind by its name or short name (compared as input names).
unsigned telemetry_by_name(const std::string &name)
{
    char buf[32];
    for (unsigned id = 1; id <= TELEMID_LAST; id++) {
        if (*TELEMETRY_Name(buf, id) && squash(buf) == squash(name))
            return id;
        if (*TELEMETRY_ShortName(buf, id) && squash(buf) == squash(name))
            return id;
    }
    return 0;
}

const char *input_name(char *buf, int input)
{
    return input <= NUM_STICKS ? EMU_StickName(input) : INPUT_SourceName(buf, input);
}

std::string resolve(const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return path;
    return R.cwd + "/" + path;
}

// Reports a failed line; the caller returns false and run_due ends the run once nothing is left
// on the stack that a jump would skip.
bool fail(int line, const std::string &msg)
{
    fprintf(R.err, "line %d: %s\n", line, msg.c_str());
    return false;
}

bool parse_script(const std::string &script, std::vector<Cmd> *cmds, FILE *err)
{
    std::istringstream in(script);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        line++;
        if (raw.find('\0') != std::string::npos) {
            fprintf(err, "line %d: NUL byte in the line\n", line);
            return false;
        }
        size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw.erase(hash);
        std::istringstream ls(raw);
        std::vector<std::string> t;
        std::string w;
        while (ls >> w)
            t.push_back(w);
        if (t.empty())
            continue;
        const std::string &op = t[0];
        Cmd c;
        c.line = line;
        long v;
        auto bad = [&](const std::string &why) {
            fprintf(err, "line %d: %s: %s\n", line, why.c_str(), raw.c_str());
            return false;
        };
        if (op == "wait") {
            if (t.size() != 2 || !parse_long(t[1], &v) || v < 0 || v > (long)UINT32_MAX)
                return bad("usage: wait MS");
            c.kind = C_WAIT;
            c.a = v;
            cmds->push_back(c);
        } else if (op == "press" || op == "down" || op == "up") {
            if (t.size() < 2 || t.size() > (op == "press" ? 3u : 2u))
                return bad("usage: " + op + (op == "press" ? " BUTTON [MS]" : " BUTTON"));
            int bit = button_bit(t[1]);
            if (bit < 0)
                return bad("unknown button '" + t[1] + "'");
            long ms = 100;
            if (t.size() == 3 && (!parse_long(t[2], &ms) || ms < 0 || ms > (long)UINT32_MAX))
                return bad("bad duration '" + t[2] + "'");
            c.b = bit;
            if (op == "up") {
                c.kind = C_UP;
                cmds->push_back(c);
            } else {
                c.kind = C_DOWN;
                cmds->push_back(c);
                if (op == "press") {
                    // Held, released, and the release seen by the firmware before the next line.
                    Cmd wt = c, upc = c, settle = c;
                    wt.kind = C_WAIT;
                    wt.a = ms;
                    upc.kind = C_UP;
                    settle.kind = C_SETTLE;
                    cmds->push_back(wt);
                    cmds->push_back(upc);
                    cmds->push_back(settle);
                }
            }
        } else if (op == "key") {
            if (t.size() < 2)
                return bad("usage: key NAME...");
            c.kind = C_KEY;
            for (size_t i = 1; i < t.size(); i++) {
                int shift;
                int code = EMU_KeysymFromName(t[i].c_str(), &shift);
                if (code < 0)
                    return bad("unknown key '" + t[i] + "'");
                c.keys.push_back({code, shift});
            }
            cmds->push_back(c);
        } else if (op == "shot") {
            if (t.size() < 2 || t.size() > 3)
                return bad("usage: shot FILE [SCALE]");
            c.kind = C_SHOT;
            c.text = t[1];
            c.a = 1;
            if (t.size() == 3 && (!parse_long(t[2], &c.a) || c.a < 1 || c.a > 8))
                return bad("bad scale '" + t[2] + "' (1 to 8)");
            cmds->push_back(c);
        } else if (op == "expect-shot") {
            if (t.size() != 2)
                return bad("usage: expect-shot FILE");
            c.kind = C_EXPECT_SHOT;
            c.text = t[1];
            cmds->push_back(c);
        } else if (op == "battery") {
            if (t.size() != 2 || !parse_long(t[1], &c.a) || c.a < 0 || c.a > UINT16_MAX)
                return bad("usage: battery MV (0 to 65535)");
            c.kind = C_BATTERY;
            cmds->push_back(c);
        } else if (op == "restart") {
            if (t.size() != 1)
                return bad("usage: restart");
            c.kind = C_RESTART;
            cmds->push_back(c);
        } else if (op == "stick") {
            // A joystick's move: any value of the channel scale, on an axis named as in the window.
            c.a = 0;
            for (int i = 1; t.size() == 3 && i <= NUM_STICKS; i++)
                if (squash(EMU_StickName(i)) == squash(t[1]))
                    c.a = i;
            if (!c.a || !parse_long(t[2], &c.b) || c.b < -10000 || c.b > 10000)
                return bad("usage: stick AXIS VALUE (AXIS RIGHT_H, LEFT_V, RIGHT_V or LEFT_H, VALUE -10000 to 10000)");
            c.kind = C_STICK;
            cmds->push_back(c);
        } else if (op == "fontsheet") {
            if (t.size() != 1)
                return bad("usage: fontsheet");
            c.kind = C_FONTSHEET;
            cmds->push_back(c);
        } else if (std::string why; EMURADIO_ParseCommand(t, &why) >= 0) {
            if (!EMURADIO_ParseCommand(t, &why))
                return bad(why);
            c.kind = C_RADIO;
            c.words = t;
            cmds->push_back(c);
        } else if (op == "print" && t.size() == 2 && (t[1] == "ppm" || t[1] == "usb")) {
            c.kind = C_PRINT_WIRED;
            c.a = t[1] == "usb";
            cmds->push_back(c);
        } else if (op == "print") {
            if (t.size() != 2 || (t[1] != "inputs" && t[1] != "channels" && t[1] != "tones" && t[1] != "telemetry"))
                return bad("usage: print inputs | print channels | print tones | print telemetry | print ppm | print usb");
            c.kind = t[1] == "inputs" ? C_PRINT_INPUTS : t[1] == "channels" ? C_PRINT_CHANNELS
                     : t[1] == "tones" ? C_PRINT_TONES : C_PRINT_TELEMETRY;
            cmds->push_back(c);
        } else if (op == "telemetry") {
            // The name may hold blanks ("g -> X"); it is looked up when the line runs, in the kind then.
            if (t.size() < 3 || !parse_long(t.back(), &c.b) || c.b < INT32_MIN || c.b > (long)UINT32_MAX)
                return bad("usage: telemetry NAME VALUE");
            for (size_t i = 1; i + 1 < t.size(); i++)
                c.text += (i > 1 ? " " : "") + t[i];
            c.kind = C_TELEMETRY;
            cmds->push_back(c);
        } else if (op == "expect" && t.size() >= 2 && t[1] == "channel") {
            if (t.size() < 4 || t.size() > 5 || !parse_long(t[2], &c.a) || c.a < 1 || c.a > NUM_OUT_CHANNELS ||
                !parse_value(t[3], &c.b) || (t.size() == 5 && !parse_tol(t[4], &c.tol)))
                return bad("usage: expect channel N VALUE [TOL] (N 1 to 16, 32-bit VALUE, TOL from 0)");
            c.kind = C_EXPECT_CHANNEL;
            cmds->push_back(c);
        } else if (op == "expect" && t.size() >= 2 && t[1] == "input") {
            // The name may hold blanks ("SW A0"): the numbers are the last one or two words.
            size_t n = t.size();
            long x, y;
            size_t name_end;
            if (n >= 5 && parse_value(t[n - 2], &x) && parse_tol(t[n - 1], &y)) {
                c.b = x;
                c.tol = y;
                name_end = n - 2;
            } else if (n >= 4 && parse_value(t[n - 1], &x)) {
                c.b = x;
                name_end = n - 1;
            } else {
                return bad("usage: expect input NAME VALUE [TOL] (32-bit VALUE, TOL from 0)");
            }
            std::string name;
            for (size_t i = 2; i < name_end; i++)
                name += (i > 2 ? " " : "") + t[i];
            c.text = name;
            c.kind = C_EXPECT_INPUT;
            cmds->push_back(c);
        } else {
            return bad("unknown command '" + op + "'");
        }
    }
    return true;
}

bool exec(const Cmd &c)
{
    char buf[32];
    switch (c.kind) {
    case C_WAIT:
        R.wait_left = (u32)c.a;
        break;
    case C_DOWN:
        gui.buttons |= 1u << c.b;
        break;
    case C_UP:
        gui.buttons &= ~(1u << c.b);
        break;
    case C_SETTLE:
        R.settle = 1;
        R.settle_left = 100;
        break;
    case C_KEY:
        for (auto &k : c.keys) {
            int text = k.second && k.first >= 'a' && k.first <= 'z' ? k.first - 0x20 : k.first;
            if (text > 0xff)
                text = 0;
            EMU_KeyDown(text, k.first, k.second);
            EMU_KeyUp(text, k.first, k.second);
        }
        break;
    case C_SHOT:
        if (!HEADLESS_WriteScreenPng(resolve(c.text).c_str(), (int)c.a))
            return fail(c.line, "cannot write '" + c.text + "'");
        break;
    case C_EXPECT_SHOT: {
        // An update run goes on past a rewritten image, so one run updates them all, and ends with 1.
        char msg[512];
        GoldenResult g = HEADLESS_CheckGolden(resolve(c.text).c_str(), msg, sizeof(msg));
        if (g == GOLDEN_UPDATED) {
            fail(c.line, msg);
            R.golden_updates++;
        } else if (g != GOLDEN_SAME) {
            return fail(c.line, msg);
        }
        break;
    }
    case C_RADIO: {
        std::string why;
        if (!EMURADIO_RunCommand(c.words, R.cwd, R.out, &why))
            return fail(c.line, why);
        break;
    }
    case C_FONTSHEET:
        HEADLESS_DrawFontSheet();
        break;
    case C_RESTART:
        // The power switch goes off as with the power key; the run starts again once the firmware
        // has saved and shut down, with the commands after this one.
        gui.powerdown = 1;
        R.restart = true;
        break;
    case C_STICK:
        EMU_SetStick((int)c.a - 1, (s32)c.b);
        break;
    case C_BATTERY:
        HEADLESS_SetVoltage((u16)c.a);
        break;
    case C_PRINT_INPUTS:
        for (int i = 1; i <= NUM_INPUTS; i++)
            fprintf(R.out, "%s %d\n", input_name(buf, i), (int)CHAN_ReadInput(i));
        break;
    case C_PRINT_CHANNELS:
        for (int i = 0; i < NUM_OUT_CHANNELS; i++)
            fprintf(R.out, "Ch%d %d\n", i + 1, (int)Channels[i]);
        break;
    case C_PRINT_TONES:
        for (int i = 0; i < HEADLESS_ToneCount(); i++) {
            const HeadlessTone *t = HEADLESS_Tone(i);
            fprintf(R.out, "tone %u ms %u Hz volume %u for %u ms\n", (unsigned)t->start_ms, (unsigned)t->freq,
                    (unsigned)t->volume, (unsigned)t->msec);
        }
        break;
    case C_TELEMETRY: {
        unsigned id = telemetry_by_name(c.text);
        if (!id)
            return fail(c.line, "unknown telemetry value '" + c.text + "'");
        TELEMETRY_SetValue(id, (s32)(u32)c.b);
        break;
    }
    case C_PRINT_TELEMETRY:
        for (unsigned id = 1; id <= TELEMID_LAST; id++) {
            char text[32];
            if (*TELEMETRY_Name(buf, id) && (TELEMETRY_GetValue(id) || TELEMETRY_IsUpdated(id)))
                fprintf(R.out, "%s %s\n", buf, TELEMETRY_GetValueStr(text, id));
        }
        break;
    case C_PRINT_WIRED:
        EMU_PrintWired(R.out, (int)c.a);
        break;
    case C_EXPECT_CHANNEL: {
        long long v = Channels[c.a - 1];
        if (llabs(v - c.b) > c.tol)
            return fail(c.line, "Ch" + std::to_string(c.a) + " is " + std::to_string(v) + ", expected " +
                             std::to_string(c.b) + (c.tol ? " +-" + std::to_string(c.tol) : ""));
        break;
    }
    case C_EXPECT_INPUT: {
        int in = input_by_name(c.text);
        if (!in)
            return fail(c.line, "unknown input '" + c.text + "'");
        long long v = CHAN_ReadInput(in);
        if (llabs(v - c.b) > c.tol)
            return fail(c.line, c.text + " is " + std::to_string(v) + ", expected " + std::to_string(c.b) +
                             (c.tol ? " +-" + std::to_string(c.tol) : ""));
        break;
    }
    }
    return true;
}

// Runs commands until one waits; the end of the script ends the run, unless the power switch is
// off: then the firmware runs its power-off (saves, tune) to its end. Returns 1 if any ran.
int run_due(void)
{
    int ran = 0;
    while (R.active && R.wait_left == 0 && !R.settle && !R.restart) {
        if (R.pc >= R.cmds.size()) {
            if (gui.powerdown)
                break;
            RUNNER_Finish(0);
        }
        ran = 1;
        if (!exec(R.cmds[R.pc++]))
            RUNNER_Finish(1);
    }
    return ran;
}

} // namespace

int RUNNER_Step(void)
{
    // The main-loop pass due after a press's release has run (it clears the flag, then scans).
    if (R.settle == 2 && !(priority_ready & MEDIUM_PRIORITY))
        R.settle = 0;
    int ran = run_due();
    if (R.wait_left)
        R.wait_left--;
    HEADLESS_Tick();
    EMURADIO_FlushCapture();
    if (R.settle && (priority_ready & MEDIUM_PRIORITY))
        R.settle = 2;
    if (R.settle && --R.settle_left == 0)
        R.settle = 0;
    return ran;
}

#define RESTART_JUMP 1000           // setjmp value of a power-off that a restart follows

void RUNNER_Finish(int status)
{
    if (!R.active)
        return;
    if (R.restart && status == 0)
        longjmp(R.env, RESTART_JUMP);
    R.active = false;
    longjmp(R.env, status + 1);
}

static int run_text(const std::string &script, const char *root, FILE *out, FILE *err)
{
    std::vector<Cmd> cmds;
    if (!parse_script(script, &cmds, err))
        return 1;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd)))
        return 1;
    if (root && *root && chdir(root) != 0) {
        fprintf(err, "cannot enter '%s'\n", root);
        return 1;
    }
    R.cmds = std::move(cmds);
    R.pc = 0;
    R.wait_left = 0;
    R.settle = 0;
    R.out = out;
    R.err = err;
    R.cwd = cwd;
    R.golden_updates = 0;
    R.restart = false;
    HEADLESS_Reset();
    int status;
    int jumped = setjmp(R.env);
    if (jumped == RESTART_JUMP) {
        // Start-up enters the file-system root again from the directory that holds it.
        R.restart = false;
        if (chdir(cwd) != 0 || (root && *root && chdir(root) != 0)) {
            fprintf(err, "cannot enter '%s' again\n", root ? root : cwd);
            jumped = 2;
        } else {
            HEADLESS_Reset();
            jumped = 0;
        }
    }
    if (!jumped) {
        // A run and a restart are each a power-on: the telemetry record, its alarm timing and the
        // battery watch start from nothing, as their statics would on the transmitter.
        TELEMETRY_Init();
        BATTERY_Init();
        R.active = true;
        run_due();
        FIRMWARE_Main();
        status = 0;
    } else {
        status = jumped - 1;
    }
    R.restart = false;
    if (R.golden_updates)
        status = 1;
    R.active = false;
    EMURADIO_FlushCapture();
    fflush(out);
    if (chdir(cwd) != 0)
        status = 1;
    return status;
}

int HEADLESS_Run(const char *script, const char *root, FILE *out, FILE *err)
{
    return run_text(script, root, out, err);
}

int RUNNER_RunFile(const char *path, const char *root, FILE *out, FILE *err)
{
    bool in = strcmp(path, "-") == 0;
    struct stat st;
    if (!in && stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        fprintf(err, "kestrelix-run: script '%s' is a directory\n", path);
        return 1;
    }
    FILE *f = in ? stdin : fopen(path, "rb");
    if (!f) {
        fprintf(err, "kestrelix-run: cannot read script '%s': %s\n", path, strerror(errno));
        return 1;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    bool failed = ferror(f) != 0;
    int read_errno = errno;
    if (!in)
        fclose(f);
    if (failed) {
        fprintf(err, "kestrelix-run: cannot read script '%s': %s\n", path, strerror(read_errno));
        return 1;
    }
    return run_text(text, root, out, err);
}
