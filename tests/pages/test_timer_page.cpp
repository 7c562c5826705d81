// The "Timers" and "Set permanent timer" pages, driven through the buttons: what each timer type
// shows, that edits land in Model.timer (and the running timers), and that they are saved.
#include <string.h>
#include "test_model_fixture.h"
#include "mixer/mixer_standard.h"

namespace {

class TimerPage : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // A model of its own, so that the bundled one's timers do not matter.
        CONFIG_ResetModel();
        Model.mixer_mode = MIXERMODE_ADVANCED;
        memset(Model.timer, 0, sizeof(Model.timer));
        TIMER_Init();
    }
    struct timer_obj &objs() { return gui_objs.u.timer; }
    static bool shown(const struct guiObject &o) { return !(o.flags & OBJ_HIDDEN); }
};

// What each type shows: "Reset sw" for all but permanent, "Start" only for the countdowns, "Reset"
// and "Set to" only for permanent; the standard mixer mode moves "Start" up and drops "Reset sw".
TEST_F(TimerPage, EachTypeShowsItsControls)
{
    struct Case {
        u32 type;
        u32 mixer_mode;
        const char *golden;
        bool resetsw, start, perm;
    } cases[] = {
        {TIMER_STOPWATCH, MIXERMODE_ADVANCED, "timer_stopwatch", true, false, false},
        {TIMER_COUNTDOWN_PROP, MIXERMODE_ADVANCED, "timer_cntdn_prop", true, true, false},
        {TIMER_PERMANENT, MIXERMODE_ADVANCED, "timer_permanent", false, false, true},
        {TIMER_COUNTDOWN, MIXERMODE_STANDARD, "timer_countdown_standard", false, true, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.golden);
        Model.mixer_mode = c.mixer_mode;
        Model.type = MODELTYPE_PLANE;
        Model.timer[0] = {};
        Model.timer[0].type = c.type;
        Model.timer[0].src = INP_THROTTLE;
        Model.timer[0].time = 150;
        Model.timer[0].val = 3723000;   // 1:02:03
        TIMER_Init();
        open(PAGEID_TIMER);
        expect_screen(c.golden);
        EXPECT_EQ(c.resetsw, shown(objs().resetsrc.header));
        EXPECT_EQ(c.resetsw, GUI_IsSelectable(&objs().resetsrc.header) != 0);
        EXPECT_EQ(c.start, shown(objs().start.header));
        EXPECT_EQ(c.start, GUI_IsSelectable(&objs().start.header) != 0);
        EXPECT_EQ(c.perm, shown(objs().reset_perm.header));
        EXPECT_EQ(c.perm, shown(objs().set_perm.header));
        if (c.mixer_mode == MIXERMODE_STANDARD) {
            EXPECT_EQ(objs().start.header.box.y, Display.metrics.header_height + 2 * Display.metrics.line_space);
        }
    }
}

// Pressing the type selector steps the type (permanent wraps to stopwatch); the row follows at once
// and Down walks only the controls in view, down to "Set to", which opens the permanent-timer page.
TEST_F(TimerPage, PressingTheTypeStepsItAndDownWalksTheShownControls)
{
    Model.timer[0].type = TIMER_COUNTDOWN;
    Model.timer[0].src = INP_THROTTLE;
    Model.timer[0].time = 150;
    Model.timer[0].val = 3723000;
    TIMER_Init();
    open(PAGEID_TIMER);
    ASSERT_EQ(&objs().type.header, GUI_GetSelected());
    press(BUT_ENTER);
    press(BUT_ENTER);
    EXPECT_EQ((u32)TIMER_PERMANENT, Model.timer[0].type);
    expect_screen("timer_permanent");
    EXPECT_EQ(3723000, TIMER_GetValue(0));      // reset to the stored value of a permanent timer
    press(BUT_DOWN);
    EXPECT_EQ(&objs().src.header, GUI_GetSelected());
    press(BUT_DOWN);
    EXPECT_EQ(&objs().reset_perm.header, GUI_GetSelected());
    press(BUT_DOWN);
    EXPECT_EQ(&objs().set_perm.header, GUI_GetSelected());
    press(BUT_ENTER);
    EXPECT_EQ(PAGEID_SETTIMER, PAGE_GetID());
    press(BUT_EXIT);
    ASSERT_EQ(PAGEID_TIMER, PAGE_GetID());
    EXPECT_EQ(&objs().set_perm.header, GUI_GetSelected());    // the row offset was remembered
    press_n(BUT_UP, 3);
    press(BUT_ENTER);
    EXPECT_EQ((u32)TIMER_STOPWATCH, Model.timer[0].type);
}

// Each edit restarts the running timer from the new setting.
TEST_F(TimerPage, StartAndTypeChangesResetTheTimer)
{
    Model.timer[0].type = TIMER_COUNTDOWN;
    Model.timer[0].time = 60;
    TIMER_Init();
    open(PAGEID_TIMER);
    ASSERT_EQ(60000, TIMER_GetValue(0));
    press_n(BUT_DOWN, 3);
    ASSERT_EQ(&objs().start.header, GUI_GetSelected());
    press(BUT_RIGHT);
    EXPECT_EQ(65, Model.timer[0].time);
    EXPECT_EQ(65000, TIMER_GetValue(0));
    long_press(BUT_RIGHT);                      // the big step, 30 s (at least one repeat)
    EXPECT_EQ(0, (Model.timer[0].time - 65) % 30);
    EXPECT_GT(Model.timer[0].time, 65);
    EXPECT_EQ((s32)Model.timer[0].time * 1000, TIMER_GetValue(0));
    Model.timer[0].time = 5935;
    press_n(BUT_RIGHT, 2);
    EXPECT_EQ(5940, Model.timer[0].time);       // 99:00 at most
    EXPECT_STREQ("01:39:00", selected_text());
}

// The switch selector steps the sources and Enter toggles "!"; a standard-mode helicopter offers
// only none and the throttle channel, keeping the "!".
TEST_F(TimerPage, SwitchSourceSelection)
{
    open(PAGEID_TIMER);
    press(BUT_DOWN);
    ASSERT_EQ(&objs().src.header, GUI_GetSelected());
    press(BUT_ENTER);                           // nothing to invert on "None"
    EXPECT_EQ(0, Model.timer[0].src);
    press(BUT_RIGHT);
    EXPECT_EQ(INP_AILERON, Model.timer[0].src);
    press(BUT_ENTER);
    EXPECT_EQ(INP_AILERON | SRC_INV_MASK, Model.timer[0].src);
    EXPECT_STREQ("!AIL", selected_text());

    Model.timer[0].src = 0;
    Model.mixer_mode = MIXERMODE_STANDARD;
    Model.type = MODELTYPE_HELI;
    reopen(PAGEID_TIMER);
    press(BUT_DOWN);
    int thr = NUM_SOURCE_OUT_START + mapped_std_channels.throttle;
    press_n(BUT_RIGHT, 2);
    EXPECT_EQ(thr, Model.timer[0].src);
    press(BUT_ENTER);
    press(BUT_LEFT);
    EXPECT_EQ(SRC_INV_MASK, Model.timer[0].src);
    press(BUT_RIGHT);
    EXPECT_EQ(thr | SRC_INV_MASK, Model.timer[0].src);
}

// The permanent-timer page: amounts per unit, "Set" or "Add" on pressing the mode, Exit stores.
TEST_F(TimerPage, SetPermanentTimer)
{
    struct Case {
        const char *name;
        s32 start;
        int hours, minutes, seconds;
        int mode_press;         // 0 none, 1 press "Add", 2 choose "Set" and press it
        s32 expect;
    } cases[] = {
        {"exit without pressing keeps the value", 2 * 3600000, 5, 0, 0, 0, 2 * 3600000},
        {"add 1:30:15", 2 * 3600000, 1, 30, 15, 1, 3 * 3600000 + 30 * 60000 + 15000},
        {"set 1:30:15", 2 * 3600000, 1, 30, 15, 2, 3600000 + 30 * 60000 + 15000},
        {"add 99 h to 2 h is past 100 h: 0", 2 * 3600000, 99, 0, 0, 1, 0},
        {"add 98:00:00 to 2 h is exactly 100 h", 2 * 3600000, 98, 0, 0, 1, 360000000},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Model.timer[1] = {};
        Model.timer[1].type = TIMER_PERMANENT;
        Model.timer[1].val = c.start;
        TIMER_Init();
        open(PAGEID_SETTIMER, 1);
        expect_screen("settimer_page");
        // Starts on the unit "Hour".
        ASSERT_EQ(&gui_objs.u.settimer.unit.header, GUI_GetSelected());
        press(BUT_DOWN);
        press_n(BUT_RIGHT, c.hours);
        press(BUT_UP);
        press(BUT_LEFT);                        // "Minute"
        press(BUT_DOWN);
        press_n(BUT_RIGHT, c.minutes);
        press(BUT_UP);
        press(BUT_LEFT);                        // "Second"
        press(BUT_DOWN);
        press_n(BUT_RIGHT, c.seconds);
        press(BUT_DOWN);
        if (c.mode_press == 2)
            press(BUT_LEFT);
        if (c.mode_press)
            press(BUT_ENTER);
        press(BUT_EXIT);
        EXPECT_EQ(PAGEID_TIMER, PAGE_GetID());
        EXPECT_EQ(c.expect, Model.timer[1].val);
        EXPECT_EQ(c.expect, TIMER_GetValue(1));
    }
}

// What the keys set is in the model file after a save and comes back on the next load.
TEST_F(TimerPage, EditsAreSavedWithTheModel)
{
    open(PAGEID_TIMER);
    press_n(BUT_RIGHT, 2);                      // countdown
    press(BUT_DOWN);
    press(BUT_RIGHT);                           // AIL
    press(BUT_DOWN);
    press_n(BUT_RIGHT, 2);                      // reset switch: ELE
    press(BUT_DOWN);
    press_n(BUT_RIGHT, 3);                      // 15 s
    // The second timer: Down past the last control scrolls to it.
    press(BUT_DOWN);
    EXPECT_EQ(1, GUI_ScrollableCurrentRow(&objs().scrollable));
    ASSERT_EQ(&objs().type.header, GUI_GetSelected());
    press_n(BUT_RIGHT, 4);                      // permanent
    press_n(BUT_DOWN, 3);
    press(BUT_ENTER);                           // "Set to"
    press(BUT_DOWN);
    press_n(BUT_RIGHT, 3);                      // 3 hours
    press_n(BUT_DOWN, 1);
    press(BUT_ENTER);                           // "Add" to 0
    press(BUT_EXIT);
    struct Timer t0 = Model.timer[0], t1 = Model.timer[1];
    EXPECT_EQ((u32)TIMER_COUNTDOWN, t0.type);
    EXPECT_EQ(INP_AILERON, t0.src);
    EXPECT_EQ(INP_ELEVATOR, t0.resetsrc);
    EXPECT_EQ(15, t0.time);
    EXPECT_EQ((u32)TIMER_PERMANENT, t1.type);
    EXPECT_EQ(3 * 3600000, t1.val);
    ASSERT_EQ(1, CONFIG_SaveModelIfNeeded());
    CONFIG_ClearModel();
    load_model(1);
    EXPECT_EQ(0, memcmp(&t0, &Model.timer[0], sizeof(t0)));
    EXPECT_EQ(0, memcmp(&t1, &Model.timer[1], sizeof(t1)));
}

}  // namespace
