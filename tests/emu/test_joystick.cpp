// Joysticks and gamepads on SDL's virtual devices: the axes at their ends, centre and dead zone reach the
// inputs and the channels, a mapping file swaps and inverts axes and names buttons, buttons move the
// switches on as their keys do, and a device unplugged mid-run leaves the sticks where they were.
#include <SDL.h>
#include <stdio.h>
#include <string>
#include "support/fixture.h"
#include "mixer/test_mixer_fixture.h"
#include "emu/desktop/joystick.h"
#include "emu/desktop/record.h"
#include "mixer/inputs.h"

namespace {

class Joystick : public MixerTest {
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        // Ch1..Ch4 follow inputs 1..4 one to one (stick mode 1 maps the controls to the inputs so).
        store({mix(1, 0), mix(2, 1), mix(3, 2), mix(4, 3)});
    }
    void TearDown() override
    {
        for (auto *h : handles)
            if (h)
                SDL_JoystickClose(h);
        JOY_Quit();
    }

    void start(const char *map_text = nullptr)
    {
        if (map_text)
            root.write("joystick.ini", map_text);
        ASSERT_EQ(1, JOY_Init((root.root() + "/joystick.ini").c_str())) << SDL_GetError();
    }

    // Plugs in a virtual device; returns its handle for setting its axes and buttons.
    SDL_Joystick *plug(bool gamepad, int axes = 6, int buttons = 15)
    {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        d.naxes = (Uint16)axes;
        d.nbuttons = (Uint16)buttons;
        d.name = gamepad ? "test gamepad" : "test transmitter";
        int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick *h = SDL_JoystickOpen(index);
        EXPECT_NE(nullptr, h) << SDL_GetError();
        handles.push_back(h);
        update();
        return h;
    }

    void unplug(SDL_Joystick *h)
    {
        SDL_JoystickID id = SDL_JoystickInstanceID(h);
        int index = -1;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                index = i;
        for (auto *&k : handles)
            if (k == h)
                k = nullptr;
        SDL_JoystickClose(h);
        ASSERT_EQ(0, SDL_JoystickDetachVirtual(index));
        update();
    }

    static void update()
    {
        JOY_Update();
        JOY_Apply();
    }
    static void axes(SDL_Joystick *h, std::initializer_list<int> values)
    {
        int a = 0;
        for (int v : values)
            SDL_JoystickSetVirtualAxis(h, a++, (Sint16)v);
        update();
    }
    static void tap(SDL_Joystick *h, int button)
    {
        SDL_JoystickSetVirtualButton(h, button, 1);
        update();
        SDL_JoystickSetVirtualButton(h, button, 0);
        update();
    }
    static s32 in(int input) { return CHAN_ReadInput(input); }

    TempRoot root;
    std::vector<SDL_Joystick *> handles;
};

} // namespace

TEST_F(Joystick, GamepadSticksAtEndsCentreAndDeadZoneReachInputsAndChannels)
{
    start();
    SDL_Joystick *h = plug(true);
    ASSERT_TRUE(JOY_Connected());
    // Controller axes leftx, lefty, rightx, righty; inputs RIGHT_H, LEFT_V, RIGHT_V, LEFT_H. The vertical
    // axes grow downwards. Default dead zone 5 %: a reading v (raw x 10000 / 32767) outside it becomes
    // (|v| - 500) x 10000 / 9500 with its sign.
    struct { int lx, ly, rx, ry; s32 right_h, left_v, right_v, left_h; } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {-32768, -32768, 32767, 32767, 10000, 10000, -10000, -10000},
        {32767, 32767, -32768, -32768, -10000, -10000, 10000, 10000},
        {1000, -1600, 1637, 0, 0, 0, 0, 0},          // inside the dead zone: 305, 488, 499
        // 16384 -> 5000 -> 4736 on LEFT_H, -16384 -> -4736 on RIGHT_H; 1639 -> 500, the zone's edge -> 0
        {16384, 0, -16384, 1639, -4736, 0, 0, 4736},
    };
    for (auto &c : cases) {
        axes(h, {c.lx, c.ly, c.rx, c.ry});
        s32 want[4] = {c.right_h, c.left_v, c.right_v, c.left_h};
        MIXER_CalcChannels();
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(want[i], in(i + 1)) << "input " << i + 1 << " at " << c.lx << "," << c.ly << "," << c.rx
                                          << "," << c.ry;
            EXPECT_EQ(want[i], Channels[i]) << "Ch" << i + 1;
        }
    }
}

TEST_F(Joystick, MappingFileSwapsAndInvertsAxesAndNamesButtons)
{
    start("; a transmitter on USB\n"
          "[RIGHT_H]\naxis = 3\n"
          "[RIGHT_V]\naxis = 0\ninvert = 1\n"
          "[left_v]\naxis = 1\ndeadzone = 10\n"
          "[switches]\nHOLD = 2\nSW B = 0\n");
    gui.analog[3] = 7;                                  // LEFT_H is not mapped: it keeps its key step
    SDL_Joystick *h = plug(false, 4, 4);
    axes(h, {32767, -16384, 0, -32768});
    EXPECT_EQ(-10000, in(1));                           // RIGHT_H from axis 3
    EXPECT_EQ(-10000, in(3));                           // RIGHT_V from axis 0, inverted
    EXPECT_EQ(-4444, in(2));                            // -5000 beyond a 10 % dead zone: -4000 x 10000 / 9000
    EXPECT_EQ(4000, in(4));
    EXPECT_EQ(-10000, in(INP_HOLD1));
    tap(h, 2);
    EXPECT_EQ(10000, in(INP_HOLD1));
    tap(h, 1);                                          // not mapped
    tap(h, 0);
    EXPECT_EQ(1, gui.switches[EMU_SW_B]);
    EXPECT_EQ(1, gui.switches[EMU_SW_HOLD]);
    EXPECT_EQ(0, gui.switches[EMU_SW_FMODE]);
    EXPECT_EQ(0, gui.switches[EMU_SW_A]);
}

TEST_F(Joystick, MapFileErrorsKeepTheGoodLines)
{
    // file, result, message, RIGHT_H's joystick axis after it
    struct { const char *text; int rc; const char *why; int axis; } cases[] = {
        {"[RIGHT_H]\naxis = leftx\ninvert = 1\n", 1, "", -1},
        {"[RIGHT_H]\naxis = 2\n[LEFT_X]\naxis = 1\n", -1, "[LEFT_X] axis = 1", 2},
        {"[RIGHT_H]\naxis = 2\ndeadzone = 51\n", -1, "deadzone = 51", 2},
        {"[RIGHT_H]\naxis = stick\n", -1, "axis = stick", -1},
        {"[switches]\nGEAR = 1\n", -1, "GEAR = 1", -1},
        {"[switches]\nHOLD = -1\n", -1, "HOLD = -1", -1},
    };
    for (auto &c : cases) {
        root.write("joystick.ini", c.text);
        JoyMap m;
        char why[160];
        EXPECT_EQ(c.rc, JOY_ReadMap((root.root() + "/joystick.ini").c_str(), &m, why, sizeof(why))) << c.text;
        EXPECT_NE(nullptr, strstr(why, c.why)) << why;
        EXPECT_EQ(c.axis, m.stick[0].axis) << c.text;
        EXPECT_EQ(-1, m.stick[1].axis) << c.text;       // a file names every mapped axis itself
        EXPECT_EQ(-1, m.stick[1].pad_axis) << c.text;
        if (c.rc == 1) {
            EXPECT_EQ(SDL_CONTROLLER_AXIS_LEFTX, m.stick[0].pad_axis);
            EXPECT_EQ(1, m.stick[0].invert);
        }
    }
    JoyMap m;
    char why[160];
    EXPECT_EQ(0, JOY_ReadMap((root.root() + "/none.ini").c_str(), &m, why, sizeof(why)));
    EXPECT_EQ(SDL_CONTROLLER_AXIS_LEFTY, m.stick[1].pad_axis);     // the gamepad defaults
}

TEST_F(Joystick, GamepadButtonsMoveTheSwitchesAsTheirKeysDo)
{
    start();
    std::string script = root.root() + "/session.kxr";
    ASSERT_EQ(1, RECORD_Open(script.c_str()));
    RECORD_Start(HEADLESS_Now());
    SDL_Joystick *h = plug(true);
    struct { int button, counter; } cases[] = {
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, EMU_SW_HOLD}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, EMU_SW_FMODE},
        {SDL_CONTROLLER_BUTTON_X, EMU_SW_A}, {SDL_CONTROLLER_BUTTON_Y, EMU_SW_B},
    };
    for (auto &c : cases) {
        tap(h, c.button);
        tap(h, c.button);
        EXPECT_EQ(2, gui.switches[c.counter]) << c.button;
    }
    EXPECT_EQ(2, gui.switches[EMU_SW_SPARE0]);          // SW B's copy, as the v key makes it
    tap(h, SDL_CONTROLLER_BUTTON_A);                    // not mapped
    HEADLESS_Advance(40);
    axes(h, {0, -32768});
    RECORD_Close();
    // The session as a script: each flip as its key, the stick by its value, the wait between.
    std::string text = root.read("session.kxr");
    EXPECT_NE(std::string::npos, text.find("key x\nkey x\nkey z\nkey z\nkey c\nkey c\nkey v\nkey v\nwait 40\n"
                                           "stick LEFT_V 10000\n")) << text;
}

TEST_F(Joystick, UnpluggedMidRunTheSticksStayAndKeysAndTheNextDeviceMoveThem)
{
    start();
    SDL_Joystick *first = plug(true);
    axes(first, {0, 0, 32767, 16384});                  // RIGHT_H 10000, RIGHT_V -4736
    unplug(first);
    EXPECT_FALSE(JOY_Connected());
    EXPECT_EQ(10000, in(1));
    EXPECT_EQ(-4736, in(3));
    EMU_KeyDown('e', 'e', 0);                           // the key moves on from the joystick's value
    EXPECT_EQ(-4000, in(3));

    // Two devices: the first plugged in is used; when it goes, the other takes over at once.
    SDL_Joystick *a = plug(true);
    SDL_Joystick *b = plug(true);
    axes(b, {0, 32767});
    EXPECT_EQ(0, in(2));                                // a's centre
    axes(a, {-32768});
    EXPECT_EQ(-10000, in(4));
    unplug(a);
    ASSERT_TRUE(JOY_Connected());
    EXPECT_EQ(-10000, in(2));
    EXPECT_EQ(0, in(4));
    axes(b, {32767});
    EXPECT_EQ(10000, in(4));
}
