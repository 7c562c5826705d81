#include <string.h>
#include <string>
#include <vector>
#include "support/fixture.h"
#include "mixer/buttons.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

namespace {

struct Event {
    int who;
    u32 time, mask;
    u8 flags;
    bool operator==(const Event &o) const
    {
        return who == o.who && time == o.time && mask == o.mask && flags == o.flags;
    }
};

std::ostream &operator<<(std::ostream &os, const Event &e)
{
    return os << "{" << e.who << " @" << e.time << " mask 0x" << std::hex << e.mask << " flags 0x"
              << (int)e.flags << std::dec << "}";
}

std::vector<Event> events;

// A handler's data: who it is and whether it consumes what it is offered.
struct Recorder {
    int who;
    bool consume;
    struct buttonAction action;
};

unsigned record(u32 mask, u8 flags, void *data)
{
    Recorder *r = (Recorder *)data;
    events.push_back({r->who, HEADLESS_Now(), mask, flags});
    return r->consume;
}

const u32 UP = BUTTON_MASK(BUT_UP), LEFT = BUTTON_MASK(BUT_LEFT), RIGHT = BUTTON_MASK(BUT_RIGHT),
          ENTER = BUTTON_MASK(BUT_ENTER), ALL = 0x3FFF;
const u8 PRESS = BUTTON_PRESS, RELEASE = BUTTON_RELEASE, LONG = BUTTON_LONGPRESS,
         HAD = BUTTON_HAD_LONGPRESS, EVERY = BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS;

class Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        BUTTON_Init();
        events.clear();
    }
    void add(Recorder &r, u32 mask, u8 flags)
    {
        BUTTON_RegisterCallback(&r.action, mask, flags, record, &r);
    }
    // Holds the given buttons for ms milliseconds, the handler running every millisecond.
    void hold(u32 buttons, u32 ms)
    {
        gui.buttons = buttons;
        for (u32 i = 0; i < ms; i++) {
            BUTTON_Handler();
            HEADLESS_Advance(1);
        }
    }
};

TEST_F(Buttons, ShortPressGivesPressAndPlainRelease)
{
    Recorder r{1, true, {}};
    add(r, ALL, EVERY);
    hold(ENTER, 499);
    hold(0, 10);
    EXPECT_EQ((std::vector<Event>{{1, 0, ENTER, PRESS}, {1, 499, ENTER, RELEASE}}), events);
}

TEST_F(Buttons, HoldingUpRepeatsLongPresses)
{
    Recorder r{1, true, {}};
    add(r, UP, EVERY);
    hold(UP, 800);
    hold(0, 300);
    EXPECT_EQ((std::vector<Event>{{1, 0, UP, PRESS}, {1, 501, UP, LONG}, {1, 601, UP, LONG},
                                  {1, 701, UP, LONG}, {1, 800, UP, RELEASE | HAD}}),
              events);
    // The next short press is plain again.
    events.clear();
    hold(UP, 100);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{1, 1100, UP, PRESS}, {1, 1200, UP, RELEASE}}), events);
}

TEST_F(Buttons, LongPressesSurviveTheClockWrapping)
{
    Recorder r{1, true, {}};
    add(r, UP, EVERY);
    HEADLESS_SetTime(0xFFFFFF00u);
    hold(UP, 700);
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ((Event{1, 0xFFFFFF00u + 501, UP, LONG}), events[1]);
    EXPECT_EQ((Event{1, 0xFFFFFF00u + 601, UP, LONG}), events[2]);
}

TEST_F(Buttons, InterruptStopsLongPressesUntilTheNextPress)
{
    Recorder r{1, true, {}};
    add(r, ALL, EVERY);
    hold(UP, 550);
    BUTTON_InterruptLongPress();
    hold(UP, 500);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{1, 0, UP, PRESS}, {1, 501, UP, LONG}, {1, 1050, UP, RELEASE | HAD}}), events);

    // Interrupted before any long press: the release stays plain; the next press repeats again.
    events.clear();
    hold(ENTER, 100);
    BUTTON_InterruptLongPress();
    hold(ENTER, 600);
    hold(0, 1);
    hold(ENTER, 502);
    EXPECT_EQ((std::vector<Event>{{1, 1051, ENTER, PRESS}, {1, 1751, ENTER, RELEASE},
                                  {1, 1752, ENTER, PRESS}, {1, 2253, ENTER, LONG}}),
              events);
}

// A handler that interrupts from inside the press (a page change) stops the long presses of that
// very press.
unsigned interrupt_on_press(u32 mask, u8 flags, void *data)
{
    record(mask, flags, data);
    if (flags & BUTTON_PRESS)
        BUTTON_InterruptLongPress();
    return 1;
}

TEST_F(Buttons, InterruptDuringThePressHolds)
{
    Recorder r{1, true, {}};
    BUTTON_RegisterCallback(&r.action, ALL, EVERY, interrupt_on_press, &r);
    hold(ENTER, 700);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{1, 0, ENTER, PRESS}, {1, 700, ENTER, RELEASE}}), events);
}

TEST_F(Buttons, PriorityHandlerGetsThePressAndItsRelease)
{
    Recorder page{1, true, {}}, dialog{2, true, {}};
    add(page, ENTER, EVERY);
    add(dialog, ALL, EVERY | BUTTON_PRIORITY);
    hold(ENTER, 10);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{2, 0, ENTER, PRESS}, {2, 10, ENTER, RELEASE}}), events);

    // A handler that declines passes the press on; the release then goes only to the taker.
    events.clear();
    dialog.consume = false;
    hold(ENTER, 10);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{2, 11, ENTER, PRESS}, {1, 11, ENTER, PRESS}, {1, 21, ENTER, RELEASE}}), events);

    // Nobody takes the press: nobody gets the release, not even the last taker.
    events.clear();
    page.consume = false;
    hold(ENTER, 10);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{2, 22, ENTER, PRESS}, {1, 22, ENTER, PRESS}}), events);
}

TEST_F(Buttons, HandlersAreOfferedOnlyWhatTheyListenTo)
{
    Recorder presses{1, true, {}}, left{2, true, {}}, rest{3, false, {}};
    add(presses, ALL, PRESS);
    add(left, LEFT, EVERY);
    add(rest, ALL, RELEASE | LONG);
    hold(LEFT, 502);
    hold(0, 1);
    // The press goes to the first; the long press skips it (it wants presses only); the release
    // is offered only to the press's taker, which does not want releases, so nobody gets it.
    EXPECT_EQ((std::vector<Event>{{1, 0, LEFT, PRESS}, {2, 501, LEFT, LONG}}), events);
}

TEST_F(Buttons, ReRegistrationMovesTheRecord)
{
    Recorder a{1, false, {}}, b{2, false, {}}, c{3, false, {}};
    auto order = [&]() {
        events.clear();
        hold(ENTER, 1);
        hold(0, 1);
        std::vector<int> who;
        for (const Event &e : events)
            who.push_back(e.who);
        return who;
    };
    add(a, ALL, EVERY);
    add(b, ALL, EVERY);
    add(c, ALL, EVERY);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order());
    add(a, ALL, EVERY);                         // to the tail, once
    EXPECT_EQ((std::vector<int>{2, 3, 1}), order());
    add(c, ALL, EVERY | BUTTON_PRIORITY);       // to the head, once
    EXPECT_EQ((std::vector<int>{3, 2, 1}), order());
    add(b, ALL, EVERY | BUTTON_PRIORITY);       // the newest priority handler comes first
    EXPECT_EQ((std::vector<int>{2, 3, 1}), order());
    BUTTON_UnregisterCallback(&c.action);
    BUTTON_UnregisterCallback(&c.action);              // not linked any more: ignored
    EXPECT_EQ((std::vector<int>{2, 1}), order());
    // A new run empties the list; records linked in the last run register afresh, once each,
    // whatever their links still hold.
    BUTTON_Init();
    c.action.next = &a.action;
    add(c, ALL, EVERY);
    add(a, ALL, EVERY | BUTTON_PRIORITY);
    EXPECT_EQ((std::vector<int>{1, 3}), order());
}

TEST_F(Buttons, HandlerMayUnregisterItselfWhileServed)
{
    struct Closer { struct buttonAction action; int calls; } closer{{}, 0};
    Recorder page{2, true, {}};
    auto close = [](u32, u8, void *data) -> unsigned {
        Closer *c = (Closer *)data;
        c->calls++;
        BUTTON_UnregisterCallback(&c->action);
        return 0;
    };
    BUTTON_RegisterCallback(&closer.action, ALL, EVERY | BUTTON_PRIORITY, close, &closer);
    add(page, ALL, EVERY);
    hold(ENTER, 1);
    hold(0, 1);
    hold(ENTER, 1);
    EXPECT_EQ(1, closer.calls);
    EXPECT_EQ((std::vector<Event>{{2, 0, ENTER, PRESS}, {2, 1, ENTER, RELEASE}, {2, 2, ENTER, PRESS}}), events);
}

TEST_F(Buttons, SecondButtonDuringALongPress)
{
    Recorder r{1, true, {}};
    add(r, ALL, EVERY);
    hold(RIGHT, 550);
    hold(RIGHT | LEFT, 200);                    // Left's press is not delivered; Right repeats
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{1, 0, RIGHT, PRESS}, {1, 501, RIGHT, LONG}, {1, 601, RIGHT, LONG},
                                  {1, 701, RIGHT, LONG}, {1, 750, RIGHT | LEFT, RELEASE | HAD}}),
              events);
}

TEST_F(Buttons, LongPressesCarryTheLastNewPress)
{
    Recorder r{1, true, {}};
    add(r, ALL, EVERY);
    hold(LEFT, 100);
    hold(LEFT | RIGHT, 502);
    hold(LEFT, 300);                            // releasing Right ends the long press for good
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{1, 0, LEFT, PRESS}, {1, 100, RIGHT, PRESS}, {1, 601, RIGHT, LONG},
                                  {1, 602, RIGHT, RELEASE | HAD}, {1, 902, LEFT, RELEASE}}),
              events);
}

TEST_F(Buttons, NoLongPressesForReleasedButtons)
{
    Recorder r{1, true, {}};
    add(r, ALL, EVERY);
    // Right pressed while Left is held, then let go before its first long press: Left, still
    // held, does not produce long presses carrying Right.
    hold(LEFT, 100);
    hold(LEFT | RIGHT, 200);
    hold(LEFT, 700);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{1, 0, LEFT, PRESS}, {1, 100, RIGHT, PRESS}, {1, 300, RIGHT, RELEASE},
                                  {1, 1000, LEFT, RELEASE}}),
              events);

    // Right repeating, Left pressed (not delivered), Right let go: Left held alone repeats nothing.
    events.clear();
    hold(RIGHT, 550);
    hold(RIGHT | LEFT, 50);
    hold(LEFT, 500);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{1, 1001, RIGHT, PRESS}, {1, 1502, RIGHT, LONG}, {1, 1601, RIGHT, RELEASE | HAD},
                                  {1, 2101, LEFT, RELEASE}}),
              events);

    // Both pressed in one scan, one let go: the other keeps repeating.
    events.clear();
    hold(LEFT | RIGHT, 550);
    hold(LEFT, 200);
    hold(0, 1);
    EXPECT_EQ((std::vector<Event>{{1, 2102, LEFT | RIGHT, PRESS}, {1, 2603, LEFT | RIGHT, LONG},
                                  {1, 2652, RIGHT, RELEASE | HAD}, {1, 2703, LEFT, LONG}, {1, 2803, LEFT, LONG},
                                  {1, 2852, LEFT, RELEASE | HAD}}),
              events);
}

TEST_F(Buttons, Names)
{
    const char *names[] = {"None", "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+", "TRIMRH-",
                           "TRIMRH+", "Left", "Right", "Down", "Up", "Enter", "Exit"};
    for (unsigned i = 0; i < 15; i++)
        EXPECT_STREQ(names[i], INPUT_ButtonName(i)) << i;
    EXPECT_STREQ("", INPUT_ButtonName(15));
    EXPECT_STREQ("", INPUT_ButtonName(0xFFFFFFFF));
    // The board's bit order matches the codes: Enter is bit 12.
    EXPECT_EQ(0x1000u, BUTTON_MASK(BUT_ENTER));
    EXPECT_EQ(0x3F00u, BUTTON_MASK(BUT_LEFT) | BUTTON_MASK(BUT_RIGHT) | BUTTON_MASK(BUT_DOWN) | UP | ENTER |
                           BUTTON_MASK(BUT_EXIT));
}

TEST_F(Buttons, EachFirmwareRunStartsWithAnEmptyList)
{
    // A handler left registered, mid-press, by a test or an earlier run is gone after start-up.
    Recorder stale{9, true, {}};
    add(stale, ALL, EVERY);
    hold(ENTER, 600);
    TempRoot root;
    FILE *out = tmpfile(), *err = tmpfile();
    for (int run = 0; run < 2; run++)
        EXPECT_EQ(0, HEADLESS_Run("wait 300\npress Up 700\nwait 200\n", root.top().c_str(), out, err));
    fclose(out);
    fclose(err);
    events.clear();
    hold(ENTER, 10);
    hold(0, 1);
    EXPECT_TRUE(events.empty());
}

}  // namespace
