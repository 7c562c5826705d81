// The protocol manager's life cycle in virtual time, binding, the "none" answers and the queries.
#include <vector>
#include "test_protocol_fixture.h"
#include "gui/gui.h"

// A fake protocol handler stands in for a real one, so the tests can see which commands the
// manager passes on and when the timer callback runs. The handler counts each command and gives
// the answers a test has set; its callback records run times and can end binding. Tests move the
// virtual clock, then compare the manager's state bits with these records. Dialogs follow the
// state only when PROTOCOL_CheckDialogs is called, so that call comes before each look at the
// screen. A few tests need no fake: they check plain functions or run the real protocols.
FakeProtocol fake;

// Acts as the timer callback: the return value is the time in µs to the next run. Gaps are
// measured from the second run on, since the first has no run before it.
static u16 fake_cb(void)
{
    u32 now = HEADLESS_NowUs();
    if (fake.runs) {
        u32 gap = now - fake.last_us;
        fake.min_gap_us = gap < fake.min_gap_us ? gap : fake.min_gap_us;
        fake.max_gap_us = gap > fake.max_gap_us ? gap : fake.max_gap_us;
    } else {
        fake.first_us = now;
    }
    fake.last_us = now;
    fake.runs++;
    // Binding ends here in one of two ways: after bind_packets runs if that is not 0, or, with no
    // time limit, when the sticks move. Otherwise it goes on, even after a time limit has run out.
    if (PROTOCOL_Binding()) {
        fake.bind_runs++;
        if ((fake.bind_packets && fake.bind_runs >= fake.bind_packets) ||
            (fake.bind_ms == 0xFFFFFFFF && PROTOCOL_SticksMoved(0)))
            PROTOCOL_SetBindState(0);
    }
    return fake.period_us;
}

intptr_t fake_cmds(enum ProtoCmds cmd)
{
    // Counted before the switch, so commands that only return a set answer are counted too.
    fake.calls[cmd]++;
    switch (cmd) {
    case PROTO_CMD_INIT:
        CLOCK_StartTimer(1000, fake_cb);
        return 0;
    case PROTO_CMD_BIND:
        // The packet count starts anew with each bind. The timer is started again below, so the
        // first bind packet comes 1000 µs after this command, also when INIT has just armed it.
        fake.bind_runs = 0;
        PROTOCOL_SetBindState(fake.bind_ms);
        CLOCK_StartTimer(1000, fake_cb);
        return 0;
    case PROTO_CMD_DEINIT:
        CLOCK_StopTimer();
        return 1;
    default:
        return fake.answer[cmd];
    }
}

namespace {

// A dialog's text comes either from its callback or straight from cbData. The callback is asked at
// each call, so a countdown shows its present value.
const char *dialog_text()
{
    const guiDialog &d = gui_objs.dialog.dialog;
    return d.string_cb ? d.string_cb(NULL, d.cbData) : (const char *)d.cbData;
}

// Asks to be run again each time, so the timer stays armed until something stops it.
u16 stray_cb(void) { return 1000; }

TEST_F(ProtocolTest, LifecycleIdleSafetyRunningBindingRunning)
{
    use_fake(PROTOCOL_DSM2);
    Model.safety[INP_THROTTLE] = SAFE_MIN;
    // The analog inputs move in steps of 2000: 0 is -100 %, 5 is the centre.
    gui.analog[INP_THROTTLE - 1] = 5;           // throttle centred: not safe
    HEADLESS_Advance(10);
    EXPECT_EQ(0, PROTOCOL_State());

    // The unsafe throttle holds the start back: the protocol is loaded, but the handler gets no
    // INIT and no timer runs.
    PROTOCOL_Init(0);
    EXPECT_EQ(STATE_LOADED, PROTOCOL_State());
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    // The mask has one bit for each unsafe input. The cast makes the shift 64 bits wide.
    EXPECT_EQ((u64)1 << INP_THROTTLE, PROTOCOL_CheckSafe());
    EXPECT_EQ(0, fake.calls[PROTO_CMD_INIT]);
    EXPECT_FALSE(timer_armed());
    PROTOCOL_CheckDialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ("THR is 0%,\nsafe value = -100%", dialog_text());
    // Waiting has no time limit: a full second changes nothing while the throttle stays up.
    HEADLESS_Advance(1000);
    EXPECT_EQ(STATE_LOADED, PROTOCOL_State());
    EXPECT_EQ(0, fake.runs);

    // Throttle down: the next slow tick closes the dialog and starts the protocol.
    gui.analog[INP_THROTTLE - 1] = 0;
    HEADLESS_Advance(10);
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING, PROTOCOL_State());
    EXPECT_EQ(1, fake.calls[PROTO_CMD_INIT]);
    // The start took place at this very instant of virtual time, so the first run is due 1000 µs
    // from here.
    u32 start = HEADLESS_NowUs();
    HEADLESS_Advance(100);
    // Runs at +1000 µs, then every 22000 µs: 1000, 23000, 45000, 67000, 89000.
    EXPECT_EQ(5, fake.runs);
    EXPECT_EQ(start + 1000, fake.first_us);
    EXPECT_EQ(22000u, fake.min_gap_us);
    EXPECT_EQ(22000u, fake.max_gap_us);

    // Binding without a time limit, ended by the sticks: one step (2000) is no movement, two are.
    PROTOCOL_Bind();
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING | STATE_BINDING, PROTOCOL_State());
    // A bind without a time limit reads as -1, which still counts as binding in a plain truth
    // test.
    EXPECT_EQ(-1, PROTOCOL_Binding());
    PROTOCOL_CheckDialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_TRUE(PROTOCOL_State() & STATE_BIND_DIALOG);
    EXPECT_EQ(NULL, strstr(dialog_text(), "seconds left"));
    HEADLESS_Advance(5000);
    EXPECT_EQ(-1, PROTOCOL_Binding());
    // Moves the elevator from 5 to 6, a change of 2000. The index is one less than the input
    // number because inputs count from 1.
    gui.analog[MIXER_MapChannel(INP_ELEVATOR) - 1] = 6;
    HEADLESS_Advance(100);
    EXPECT_EQ(-1, PROTOCOL_Binding());
    // The two changes add up without their signs: 2000 + 2000 = 4000, above the limit of 3000. The
    // callback sees this on its next run and ends binding.
    gui.analog[MIXER_MapChannel(INP_AILERON) - 1] = 4;
    HEADLESS_Advance(100);
    EXPECT_EQ(0, PROTOCOL_Binding());
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING, PROTOCOL_State());

    // Compared with the count so far, since earlier starts may have stopped the handler too.
    int deinits = fake.calls[PROTO_CMD_DEINIT];
    PROTOCOL_DeInit();
    EXPECT_EQ(0, PROTOCOL_State());
    EXPECT_EQ(deinits + 1, fake.calls[PROTO_CMD_DEINIT]);
    int runs = fake.runs;
    HEADLESS_Advance(100);
    EXPECT_EQ(runs, fake.runs);
}

TEST_F(ProtocolTest, BindWithTimeLimitCountsDownThenReadsOneUntilEnded)
{
    use_fake(PROTOCOL_FLYSKY);
    strcpy(Model.name, "Glider 12345");
    fake.bind_ms = 3000;
    fake.period_us = 20000;
    fake.bind_packets = 200;    // the 200th bind packet goes out 1000 + 199 * 20000 µs after the start
    // Both INIT and BIND must reach the handler, in one call and without waiting for the clock.
    PROTOCOL_Bind();            // idle: the protocol is started first
    EXPECT_EQ(1, fake.calls[PROTO_CMD_INIT]);
    EXPECT_EQ(1, fake.calls[PROTO_CMD_BIND]);
    EXPECT_EQ(3000, PROTOCOL_Binding());
    HEADLESS_Advance(1000);
    EXPECT_EQ(2000, PROTOCOL_Binding());
    PROTOCOL_CheckDialogs();
    // The name is cut to nine characters before the dots, so "Glider 12345" shows as "Glider
    // 12...".
    EXPECT_STREQ("Binding Glider 12...\nPress ENT to stop\n2 seconds left", dialog_text());
    HEADLESS_Advance(2500);     // 3.5 s: the time is up, 175 packets sent
    // The value stops at 1 when the time is up, so the callback still sees binding and can send
    // the rest of its packets. Only the handler brings it to 0.
    EXPECT_EQ(1, PROTOCOL_Binding());
    EXPECT_EQ(175, fake.bind_runs);
    HEADLESS_Advance(480);      // 3.98 s: 199 packets
    EXPECT_EQ(1, PROTOCOL_Binding());
    // This millisecond reaches 3981 ms, when packet 200 goes out: 1 + 199 * 20.
    HEADLESS_Advance(1);
    EXPECT_EQ(0, PROTOCOL_Binding());
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_FALSE(PROTOCOL_State() & STATE_BIND_DIALOG);
}

TEST_F(ProtocolTest, BindingDialogOkEndsBinding)
{
    use_fake(PROTOCOL_FLYSKY);
    PROTOCOL_Init(0);
    PROTOCOL_Bind();
    PROTOCOL_CheckDialogs();
    ASSERT_TRUE(PAGE_DialogVisible());
    // Closing with 1 is the OK button. Binding ends at once, while the dialog's state bit goes
    // only with the next check; the protocol keeps running.
    DialogClose(&gui_objs.dialog.dialog.header, 1);
    EXPECT_EQ(0, PROTOCOL_Binding());
    PROTOCOL_CheckDialogs();
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING, PROTOCOL_State());
}

// The binding dialog refreshes and closes only itself: a warning opened before it stays.
TEST_F(ProtocolTest, BindingLeavesAnotherDialogAlone)
{
    use_fake(PROTOCOL_FLYSKY);
    PROTOCOL_Init(0);
    // The warning must be open before the bind, so that the binding dialog finds the screen taken.
    PAGE_ShowWarning("Battery too low,\ncan't save!");
    PROTOCOL_Bind();
    PROTOCOL_CheckDialogs();
    EXPECT_STREQ("Battery too low,\ncan't save!", dialog_text());
    PROTOCOL_SetBindState(0);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ("Battery too low,\ncan't save!", dialog_text());
}

TEST(ProtocolSticks, MovementIsMoreThan3000InAll)
{
    // The limit applies to the elevator and aileron changes added without sign: 1500 + 1500 is no
    // movement, 1500 + 1501 is. The start position need not be 0: from -10000 to -7000 is exactly
    // 3000 and does not count.
    struct { s32 ele0, ail0, ele, ail; u8 moved; } cases[] = {
        {0, 0, 3000, 0, 0}, {0, 0, 3001, 0, 1}, {0, 0, 0, -3000, 0}, {0, 0, 0, -3001, 1},
        {0, 0, 1500, -1500, 0}, {0, 0, 1500, -1501, 1}, {-10000, 10000, -7000, 10000, 0},
        {10000, -10000, -10000, 10000, 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.moved, PROTOCOL_SticksMovedFrom(c.ele0, c.ail0, c.ele, c.ail)) << c.ele << "," << c.ail;
}

// The situations from which PROTOCOL_DeInit has to lead back to idle. A new one also needs a case
// in the switch and a place in the Values list below.
enum Reach { IDLE, WAITING, RUNNING, BINDING, BIND_DIALOG, MODULE_DIALOG };

class ProtocolDeInit : public ProtocolTest, public ::testing::WithParamInterface<Reach> {};

TEST_P(ProtocolDeInit, ReturnsToIdleAndStopsTheTimer)
{
    use_fake(PROTOCOL_DEVO);
    switch (GetParam()) {
    case IDLE: PROTOCOL_Load(); break;
    case WAITING:
        // The rudder is not at its maximum, so the start stays waiting for a safe position.
        Model.safety[INP_RUDDER] = SAFE_MAX;
        PROTOCOL_Init(0);
        break;
    case RUNNING: PROTOCOL_Init(0); break;
    case BINDING: PROTOCOL_Bind(); break;
    case BIND_DIALOG: PROTOCOL_Bind(); PROTOCOL_CheckDialogs(); break;
    case MODULE_DIALOG:
        // A failed probe makes PROTOCOL_InitModules report the module in a dialog.
        fake.answer[PROTO_CMD_PROBE_MODULE] = -1;
        PROTOCOL_InitModules();
        break;
    }
    // Gives a started protocol time for some callback runs before it is stopped.
    HEADLESS_Advance(50);
    PROTOCOL_DeInit();
    EXPECT_EQ(0, PROTOCOL_State());
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_FALSE(timer_armed());
    // A count that stays the same for 100 ms shows that no callback is left over.
    int runs = fake.runs;
    HEADLESS_Advance(100);
    EXPECT_EQ(runs, fake.runs);
}

INSTANTIATE_TEST_SUITE_P(States, ProtocolDeInit,
                         ::testing::Values(IDLE, WAITING, RUNNING, BINDING, BIND_DIALOG, MODULE_DIALOG));

TEST_F(ProtocolTest, ProtocolNoneRunsWithTheTimerStopped)
{
    Model.protocol = PROTOCOL_NONE;
    // Armed beforehand, so the stopped timer below must be the work of PROTOCOL_Init.
    CLOCK_StartTimer(1000, stray_cb);
    PROTOCOL_Init(0);
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING, PROTOCOL_State());
    EXPECT_FALSE(timer_armed());
    EXPECT_EQ(16, PROTOCOL_NumChannels());
}

TEST_F(ProtocolTest, UnfittedModuleGivesTheNoneAnswersAndStopsTheTimer)
{
    // The handler passes the table on as a plain number, so the array must outlive these calls.
    // The first NULL ends the values, the second the table.
    static const char *opts[] = {"Telemetry", "On", "Off", NULL, NULL};
    use_fake(PROTOCOL_FRSKYX);
    // Each answer differs from what an unfitted module gives (12 and 8 against 16, telemetry state
    // 1 against -1), so the checks can tell who answered.
    fake.answer[PROTO_CMD_NUM_CHANNELS] = 12;
    fake.answer[PROTO_CMD_DEFAULT_NUM_CHANNELS] = 8;
    fake.answer[PROTO_CMD_CURRENT_ID] = 0x1234;
    fake.answer[PROTO_CMD_GET_OPTIONS] = (intptr_t)opts;
    fake.answer[PROTO_CMD_GET_TELEMETRY_STATE] = 1;
    fake.answer[PROTO_CMD_GET_TELEMETRY_TYPE] = 0;
    fake.answer[PROTO_CMD_AUTOBIND_ENABLED] = 0;

    PROTOCOL_Load();            // fitted: the handler answers
    EXPECT_EQ(12, PROTOCOL_NumChannels());
    EXPECT_EQ(8, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(0x1234u, PROTOCOL_CurrentID());
    EXPECT_EQ(opts, PROTOCOL_GetOptions());
    EXPECT_EQ(1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(0, PROTOCOL_GetTelemetryType());
    EXPECT_EQ(0, PROTOCOL_AutoBindEnabled());

    // Port 0 marks the module as not fitted. PPM needs no radio module and stays available.
    Transmitter.module_enable[MODULE_CC2500].port = 0;
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_FRSKYX));
    EXPECT_TRUE(PROTOCOL_HasModule(PROTOCOL_PPM));
    CLOCK_StartTimer(1000, stray_cb);   // left running by the protocol before
    PROTOCOL_Init(0);                   // stops the handler chosen before, then has none
    EXPECT_EQ(1, fake.calls[PROTO_CMD_DEINIT]);
    // Cleared so that the sum at the end counts only stops asked for after the handler was
    // dropped.
    fake.calls[PROTO_CMD_DEINIT] = 0;
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING, PROTOCOL_State());
    EXPECT_FALSE(timer_armed());
    EXPECT_EQ(0, fake.calls[PROTO_CMD_INIT]);
    EXPECT_EQ(16, PROTOCOL_NumChannels());
    EXPECT_EQ(16, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(0u, PROTOCOL_CurrentID());
    EXPECT_EQ(NULL, PROTOCOL_GetOptions());
    EXPECT_EQ(-1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(1, PROTOCOL_GetTelemetryType());
    EXPECT_EQ(1, PROTOCOL_AutoBindEnabled());
    PROTOCOL_Bind();
    PROTOCOL_SetOptions();
    PROTOCOL_ResetTelemetry();
    PROTOCOL_DeInit();
    // Counts never go down, so a sum of 0 means that none of the four commands reached the
    // handler.
    EXPECT_EQ(0, fake.calls[PROTO_CMD_BIND] + fake.calls[PROTO_CMD_SET_OPTIONS] +
                     fake.calls[PROTO_CMD_RESET_TELEMETRY] + fake.calls[PROTO_CMD_DEINIT]);
}

TEST_F(ProtocolTest, ChannelCountsAreLimitedTo16AndFallBackToTheRow)
{
    use_fake(PROTOCOL_DSM2);        // row: 12 / 7
    PROTOCOL_Load();
    // Answers above 16 are cut to 16; 0 and below are refused. The -1 marks these, because the two
    // queries then fall back to different numbers, 12 and 7.
    struct { intptr_t answer; int got; } cases[] = {{20, 16}, {17, 16}, {16, 16}, {9, 9}, {1, 1}, {0, -1}, {-5, -1}};
    for (auto &c : cases) {
        fake.answer[PROTO_CMD_NUM_CHANNELS] = fake.answer[PROTO_CMD_DEFAULT_NUM_CHANNELS] = c.answer;
        EXPECT_EQ(c.got < 0 ? 12 : c.got, PROTOCOL_NumChannels()) << c.answer;
        EXPECT_EQ(c.got < 0 ? 7 : c.got, PROTOCOL_DefaultNumChannels()) << c.answer;
    }
}

TEST_F(ProtocolTest, StartLimitsTheModelsChannelCountToTheProtocols)
{
    // A hand-edited file may ask for more channels than the protocol sends; every protocol then runs
    // with its own maximum (under the sanitizers a packet built past its buffer fails here).
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
        // Clearing first keeps the options of one protocol from reaching the next; the protocol
        // and count must be set after it.
        CONFIG_ClearModel();
        Model.protocol = (u8)p;
        Model.num_channels = 255;
        PROTOCOL_Init(1);
        int max = PROTOCOL_NumChannels();
        // (PPM's count grows once its start gave the options their defaults: 10, then 11.)
        EXPECT_GE(max, Model.num_channels) << PROTOCOL_Info(p)->name;
        EXPECT_LE(max - 1, Model.num_channels) << PROTOCOL_Info(p)->name;
        // Long enough for packets to be built and sent with the limited count.
        HEADLESS_Advance(300);
        Model.num_channels = (u8)(max - 1);         // a count within the range stays
        // Started again without a stop in between, so the limit is applied afresh to the new
        // count.
        PROTOCOL_Init(1);
        EXPECT_EQ(max - 1, Model.num_channels) << PROTOCOL_Info(p)->name;
        PROTOCOL_DeInit();
    }
}

TEST_F(ProtocolTest, ModelPageCallsReachTheHandler)
{
    use_fake(PROTOCOL_DEVO);
    PROTOCOL_Load();
    PROTOCOL_SetOptions();
    PROTOCOL_ResetTelemetry();
    EXPECT_EQ(1, fake.calls[PROTO_CMD_SET_OPTIONS]);
    EXPECT_EQ(1, fake.calls[PROTO_CMD_RESET_TELEMETRY]);
    // Bind before the start passed the safety check: the protocol waits, nothing is sent.
    Model.safety[INP_AILERON] = SAFE_MAX;
    // The bind has to start the protocol first, and that start stops at the aileron, which is not
    // at its maximum.
    PROTOCOL_Bind();
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(0, fake.calls[PROTO_CMD_BIND]);
}

TEST(ProtocolOptions, NumericOptionsAndRepair)
{
    // Numeric means two or three whole numbers: the first two may not both be 0, and a third may
    // not be 0. The third may be larger than 16 bits can hold.
    struct { std::vector<const char *> values; u8 numeric; } cases[] = {
        {{"1000", "1800", "3276810"}, 1}, {{"0", "5"}, 1}, {{"-5", "0"}, 1}, {{"0", "0"}, 0},
        {{"1", "10", "0"}, 0}, {{"1", "10", "x"}, 0}, {{"On", "Off"}, 0}, {{"1", "2", "3", "4"}, 0}, {{"7"}, 0},
    };
    for (auto &c : cases) {
        // The list is finished before its address is taken, since adding entries may move the
        // storage. With a single option, the next one is the closing NULL.
        std::vector<const char *> opt = {"Name"};
        opt.insert(opt.end(), c.values.begin(), c.values.end());
        opt.push_back(NULL);
        opt.push_back(NULL);
        EXPECT_EQ(c.numeric, PROTOCOL_OptionIsNumeric(opt.data())) << c.values[0];
        EXPECT_EQ(c.values.size(), PROTOCOL_OptionValueCount(opt.data()));
        EXPECT_EQ(NULL, *PROTOCOL_NextOption(opt.data()));
    }

    // As a handler repairs "Servo Hz" (option 1) outside 50-400 when its table is fetched.
    struct { s16 value, repaired; } servo[] = {{49, 50}, {50, 50}, {400, 400}, {401, 50}, {0, 50}, {-300, 50}};
    for (auto &c : servo) {
        Model.proto_opts[1] = c.value;
        // The result is 1 only when the value was changed. A bad value becomes the last argument,
        // not the nearest limit: 401 gives 50, not 400.
        EXPECT_EQ(c.value != c.repaired, PROTOCOL_RepairOption(1, 50, 400, 50)) << c.value;
        EXPECT_EQ(c.repaired, Model.proto_opts[1]) << c.value;
    }
    // The index is one past the last option, so the call must report no change.
    EXPECT_EQ(0, PROTOCOL_RepairOption(NUM_PROTO_OPTS, 0, 1, 0));
}

}  // namespace
