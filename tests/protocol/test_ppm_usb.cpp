// The wired outputs: PPM pulse lists and channel counts from the options, the USB joystick report,
// as the board recorded them in virtual time.
#include <stdio.h>
#include "test_protocol_fixture.h"

namespace {

// Each test puts values into Channels and the model's options, starts a wired output, then moves
// the virtual clock and reads what was recorded in emu_wired. A started output sends its first PPM
// list or USB report 1000 µs later, so most tests advance 1 ms before looking. Longer advances
// check the repeat period. The option and channel count tests only load the protocol and query it,
// without starting a timer.
class WiredTest : public ProtocolTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: the callback cleared below could otherwise be set
        // again and overwrite the values a test puts into Channels.
        ProtocolTest::SetUp();
        CLOCK_ClearMsecCallback(0);     // the tests set Channels themselves
        for (auto &c : Channels)
            c = 0;
    }
    static void start(unsigned proto, int channels)
    {
        Model.protocol = proto;
        Model.num_channels = (u8)channels;
        PROTOCOL_Init(1);
    }
    static std::string printed(int usb)
    {
        // The buffer starts as an empty string. The stream is buffered, so the text is certain to
        // be in buf only after fclose, which must come before the return.
        char buf[256] = "";
        FILE *f = fmemopen(buf, sizeof(buf), "w");
        EMU_PrintWired(f, usb);
        fclose(f);
        return buf;
    }
};

TEST_F(WiredTest, PpmPulsesAtMinusHundredZeroPlusHundred)
{
    // Channels[1] keeps the 0 from SetUp and so gives the middle pulse. A pulse is Center + value
    // * Delta / 10000: 1100 - 400 = 700, 1100 and 1500.
    Channels[0] = -10000;
    Channels[2] = 10000;
    start(PROTOCOL_PPM, 3);
    // A fresh model takes the defaults: Center 1100, Delta 400, Notch 400, Frame 22500.
    EXPECT_EQ(1100, Model.proto_opts[0]);
    EXPECT_EQ(22500, Model.proto_opts[3]);
    // The output is switched on by the start itself, while the first list waits for the timer 1000
    // µs later.
    EXPECT_TRUE(emu_wired.pwm_on);
    EXPECT_EQ(0u, emu_wired.ppm_frames);
    HEADLESS_Advance(1);
    ASSERT_EQ(1u, emu_wired.ppm_frames);
    EXPECT_EQ(400, emu_wired.ppm_notch);
    ASSERT_EQ(3, emu_wired.ppm_count);
    EXPECT_EQ(1100 - 400, emu_wired.ppm_pulses[0]);
    EXPECT_EQ(1100, emu_wired.ppm_pulses[1]);
    EXPECT_EQ(1100 + 400, emu_wired.ppm_pulses[2]);
    EXPECT_EQ("ppm notch=400 700 1100 1500\n", printed(0));
    HEADLESS_Advance(30);               // a list every 3000 µs: 1000, 4000, ... 31000
    EXPECT_EQ(11u, emu_wired.ppm_frames);
    PROTOCOL_DeInit();
    EXPECT_FALSE(emu_wired.pwm_on);
}

TEST_F(WiredTest, PpmPulseWidthsFollowTheOptions)
{
    Model.proto_opts[0] = 1500;
    Model.proto_opts[1] = 500;
    Model.proto_opts[2] = 300;
    Model.proto_opts[3] = 20000;
    Channels[0] = 5000;
    Channels[1] = -3333;                // -3333 * 500 / 10000 = -166.65, truncated to -166
    // Values beyond 100 % are not cut: 15000 * 500 / 10000 = 750, which gives the 2250 expected
    // below.
    Channels[2] = 15000;
    Model.num_channels = 40;            // a damaged count is held to what fits the frame:
    start(PROTOCOL_PPM, 40);            // (20000 - 300) / (1500 + 500 + 300) = 8.6
    HEADLESS_Advance(1);
    ASSERT_EQ(8, emu_wired.ppm_count);
    EXPECT_EQ(1750, emu_wired.ppm_pulses[0]);
    EXPECT_EQ(1334, emu_wired.ppm_pulses[1]);
    EXPECT_EQ(2250, emu_wired.ppm_pulses[2]);
    // The last of the eight channels was never set, so it sits at Center.
    EXPECT_EQ(1500, emu_wired.ppm_pulses[7]);
    EXPECT_EQ(300, emu_wired.ppm_notch);
    EXPECT_EQ(300, Model.proto_opts[2]);    // set options are kept
}

TEST_F(WiredTest, PpmChannelCountFromTheOptions)
{
    // The count is (Frame - Notch) / (Center + Delta + Notch), rounded down and held to 16. A
    // Center of 0 answers 10 instead.
    struct { s16 center, delta, notch, frame; int count; } cases[] = {
        {0, 0, 0, 0, 10},                   // no options yet
        {1100, 400, 400, 22500, 11},        // 22100 / 1900
        {1000, 100, 100, 30000, 16},        // 24 is more than 16
        {1800, 700, 500, 10000, 3},         // 9500 / 3000
        {1000, 100, 500, 400, 16},          // a negative quotient
        {100, -100, 0, 20000, 16},          // widths adding up to 0: no division
    };
    Model.protocol = PROTOCOL_PPM;
    // Loading is enough for the queries; no output starts. The count is worked out from the
    // options at each call, so the loop can change them without loading again.
    PROTOCOL_Load();
    for (auto &c : cases) {
        Model.proto_opts[0] = c.center;
        Model.proto_opts[1] = c.delta;
        Model.proto_opts[2] = c.notch;
        Model.proto_opts[3] = c.frame;
        EXPECT_EQ(c.count, PROTOCOL_NumChannels()) << c.center << "/" << c.delta << "/" << c.notch << "/" << c.frame;
    }
    // The default count does not follow the options, which still hold the last case here.
    EXPECT_EQ(6, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(-1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(1, PROTOCOL_AutoBindEnabled());
}

TEST_F(WiredTest, PpmOptionTableAndDefaults)
{
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load();
    // The table is one flat list: a name, its values, a NULL, then the next name. A NULL in the
    // place of a name ends it.
    const char **opt = PROTOCOL_GetOptions();
    ASSERT_NE(nullptr, opt);
    const char *names[] = {"Center PW", "Delta PW", "Notch PW", "Frame Size"};
    for (const char *name : names) {
        EXPECT_STREQ(name, opt[0]);
        EXPECT_TRUE(PROTOCOL_OptionIsNumeric(opt)) << name;
        opt = PROTOCOL_NextOption(opt);
    }
    EXPECT_EQ(NULL, opt[0]);
    EXPECT_EQ(400, Model.proto_opts[1]);    // fetching wrote the defaults
    // A Center other than 0 marks the options as set, so the Delta of 0 has to survive the next
    // fetch.
    Model.proto_opts[0] = 1200;
    Model.proto_opts[1] = 0;
    PROTOCOL_GetOptions();
    EXPECT_EQ(0, Model.proto_opts[1]);      // only a Center PW of 0 brings the defaults
}

TEST_F(WiredTest, PpmLeavesThePortToTheTrainerInput)
{
    // With a trainer input mode set, the start must neither switch the output on nor arm the
    // timer, so even 10 ms later no list exists.
    Model.ppmin_mode = 1;
    start(PROTOCOL_PPM, 6);
    HEADLESS_Advance(10);
    EXPECT_FALSE(emu_wired.pwm_on);
    EXPECT_EQ(0u, emu_wired.ppm_frames);
    EXPECT_FALSE(timer_armed());
}

TEST_F(WiredTest, UsbReportBytes)
{
    // The odd values test the truncation: 12345 becomes 123, and -99 and 50 both become 0. Among
    // the buttons, 1 leaves its bit clear while 100 sets it, so bits 1 and 3 make 0x0A.
    const s32 values[12] = {15000, -15000, 12345, -99, 0, 10000, -10000, 50,   // axes
                            1, 100, -5000, 10000};                              // buttons 0-3
    for (int i = 0; i < 12; i++)
        Channels[i] = values[i];
    start(PROTOCOL_USBHID, 12);
    EXPECT_TRUE(emu_wired.hid_on);
    HEADLESS_Advance(1);
    ASSERT_EQ(1u, emu_wired.hid_reports);
    ASSERT_EQ(9, emu_wired.hid_len);
    // Each axis is value / 100 truncated, held to -127..127; a button is on above 0 %.
    const s8 expect[9] = {127, -127, 123, 0, 0, 100, -100, 0, 0x0A};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(expect[i], emu_wired.hid_report[i]) << i;
    // Negative axes print as two's complement bytes: -127 is 81 and -100 is 9C.
    EXPECT_EQ("usb 7F 81 7B 00 00 64 9C 00 0A\n", printed(1));
    // The third report falls exactly on the end of the advance, at 101000 µs, and still counts.
    HEADLESS_Advance(100);              // a report every 50000 µs: 1000, 51000, 101000
    EXPECT_EQ(3u, emu_wired.hid_reports);
    EXPECT_EQ(12, PROTOCOL_NumChannels());
    PROTOCOL_DeInit();
    EXPECT_FALSE(emu_wired.hid_on);
}

TEST_F(WiredTest, UsbWithTwoChannels)
{
    // All twelve channels are at full, so the zeros expected in axes 2-7 come from the channel
    // count of 2 alone.
    for (int i = 0; i < 12; i++)
        Channels[i] = 10000;
    start(PROTOCOL_USBHID, 2);
    HEADLESS_Advance(1);
    const s8 expect[9] = {100, 100, 0, 0, 0, 0, 0, 0, 0x03};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(expect[i], emu_wired.hid_report[i]) << i;
}

TEST_F(WiredTest, NothingRecordedPrintsNone)
{
    // Nothing was started, and the printer still gives a whole line for either output.
    EXPECT_EQ("ppm none\n", printed(0));
    EXPECT_EQ("usb none\n", printed(1));
}

}  // namespace
