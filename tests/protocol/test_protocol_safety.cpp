// The start-up safety check: its edges per setting, the throttle entry per channel order, and the
// channel order lookup.
#include <string>
#include "test_protocol_fixture.h"

namespace {

struct SafetyCase {
    u8 setting;
    s32 value;          // channel scale; the check compares whole percent, truncated toward zero
    bool unsafe;
};

std::string safety_case_name(const ::testing::TestParamInfo<SafetyCase> &info)
{
    static const char *const names[] = {"none", "min", "zero", "max"};
    s32 v = info.param.value;
    return std::string(names[info.param.setting]) + (v < 0 ? "_minus" : "_") + std::to_string(v < 0 ? -v : v);
}

class ProtocolSafety : public ProtocolTest, public ::testing::WithParamInterface<SafetyCase> {};

// The same edges hold for a stick (raw input) and for an output channel (after safety).
TEST_P(ProtocolSafety, EdgesOfMinZeroMax)
{
    const SafetyCase &c = GetParam();
    s32 *raw = MIXER_GetInputs();
    Model.safety[INP_RUDDER] = c.setting;
    raw[INP_RUDDER] = c.value;
    EXPECT_EQ(c.unsafe ? (u64)1 << INP_RUDDER : 0, PROTOCOL_CheckSafe()) << "RUD at " << c.value;
    Model.safety[INP_RUDDER] = SAFE_NONE;
    const unsigned ch5 = NUM_SOURCE_OUT_START + 4;
    Model.safety[ch5] = c.setting;
    raw[ch5] = c.value;
    EXPECT_EQ(c.unsafe ? (u64)1 << ch5 : 0, PROTOCOL_CheckSafe()) << "Ch5 at " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Table, ProtocolSafety, ::testing::Values(
    SafetyCase{SAFE_MIN, -10000, false}, SafetyCase{SAFE_MIN, -9900, false}, SafetyCase{SAFE_MIN, -9899, true},
    SafetyCase{SAFE_MIN, 0, true}, SafetyCase{SAFE_MIN, -15000, false},
    SafetyCase{SAFE_ZERO, 0, false}, SafetyCase{SAFE_ZERO, -199, false}, SafetyCase{SAFE_ZERO, 199, false},
    SafetyCase{SAFE_ZERO, -200, true}, SafetyCase{SAFE_ZERO, 200, true}, SafetyCase{SAFE_ZERO, 10000, true},
    SafetyCase{SAFE_MAX, 10000, false}, SafetyCase{SAFE_MAX, 9900, false}, SafetyCase{SAFE_MAX, 9899, true},
    SafetyCase{SAFE_MAX, -10000, true}, SafetyCase{SAFE_NONE, 0, false}), safety_case_name);

// Entry 0 checks the channel the protocol expects the throttle on: Ch1 for the DSM order, Ch3 for the
// others and for protocols without an order.
TEST_F(ProtocolTest, SafetyEntryZeroFollowsTheThrottleChannel)
{
    struct { unsigned proto; int throttle_ch; } cases[] = {
        {PROTOCOL_DEVO, 3}, {PROTOCOL_WK2401, 3}, {PROTOCOL_DSM2, 1}, {PROTOCOL_DSMX, 1}, {29, 1},
        {PROTOCOL_FLYSKY, 3}, {PROTOCOL_V761, 3}, {PROTOCOL_PPM, 3}, {PROTOCOL_USBHID, 3}, {PROTOCOL_NONE, 3},
    };
    s32 *raw = MIXER_GetInputs();
    Model.safety[0] = SAFE_MIN;
    for (auto &c : cases) {
        Model.protocol = c.proto;
        for (int ch = 1; ch <= 5; ch++)
            raw[NUM_SOURCE_OUT_START + ch - 1] = ch == c.throttle_ch ? -10000 : 0;
        EXPECT_EQ(0u, PROTOCOL_CheckSafe()) << c.proto;
        raw[NUM_SOURCE_OUT_START + c.throttle_ch - 1] = 0;
        EXPECT_EQ(1u, PROTOCOL_CheckSafe()) << c.proto;
    }
}

// Regression: the PPM inputs (sources 41-48) were read as channels beyond the outputs, always 0, so a
// "max" setting on one could never be met.
TEST_F(ProtocolTest, SafetyMaskCoversEverySourceIncludingThePpmInputs)
{
    s32 *raw = MIXER_GetInputs();
    for (unsigned i = 1; i < NUM_SOURCES; i++) {
        Model.safety[i] = SAFE_MAX;
        raw[i] = 10000;
    }
    EXPECT_EQ(0u, PROTOCOL_CheckSafe());
    raw[NUM_SOURCE_PPM_START] = 0;                  // PPM1
    raw[NUM_SOURCE_VIRT_START + 9] = 9899;          // Virt10
    EXPECT_EQ(((u64)1 << NUM_SOURCE_PPM_START) | ((u64)1 << (NUM_SOURCE_VIRT_START + 9)), PROTOCOL_CheckSafe());
}

TEST_F(ProtocolTest, MapChannelPerOrder)
{
    struct { unsigned proto; int expect[7]; } cases[] = {   // inputs 0..6; -1 is the default
        {PROTOCOL_DEVO, {-1, 15, 14, 16, 17, -1, 18}},
        {PROTOCOL_DSM2, {-1, 15, 16, 14, 17, -1, 18}},
        {PROTOCOL_FLYSKY, {-1, 14, 15, 16, 17, -1, 18}},
        {PROTOCOL_PPM, {-1, -1, -1, -1, -1, -1, -1}},
        {PROTOCOL_NONE, {-1, -1, -1, -1, -1, -1, -1}},
        {200, {-1, -1, -1, -1, -1, -1, -1}},
    };
    for (auto &c : cases) {
        Model.protocol = c.proto;
        for (int in = 0; in <= 6; in++)
            EXPECT_EQ(c.expect[in] < 0 ? 99 : c.expect[in], PROTOCOL_MapChannel(in, 99)) << c.proto << " input " << in;
    }
}

}  // namespace
