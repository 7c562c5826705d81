// The protocol table: names, modules, channel orders and channel counts, row by row.
#include <gtest/gtest.h>
#include "protocol/protocol.h"

namespace {

// The module each protocol number needs, by the ranges the hardware description's users know.
unsigned module_by_number(unsigned p)
{
    if (p >= 1 && p <= 8)
        return MODULE_CYRF6936;
    if (p >= 9 && p <= 13)
        return MODULE_A7105;
    if (p >= 14 && p <= 21)
        return MODULE_CC2500;
    if (p >= 22 && p <= 56)
        return MODULE_NRF24L01;
    return MODULE_NONE;
}

TEST(ProtocolTable, NamesModulesAndChannelOrders)
{
    EXPECT_STREQ("None", ProtocolNames[0]);
    EXPECT_STREQ("V761", ProtocolNames[56]);
    EXPECT_STREQ("USBHID", ProtocolNames[58]);
    EXPECT_EQ(PROTOCOL_PPM, PROTOCOL_FindByName("ppm"));
    EXPECT_EQ(PROTOCOL_AFHDS2A, PROTOCOL_FindByName("afhds-2a"));
    EXPECT_EQ(-1, PROTOCOL_FindByName("Nonesuch"));
    for (unsigned p = 0; p < PROTOCOL_COUNT; p++) {
        const ProtocolInfo *row = PROTOCOL_Info(p);
        EXPECT_EQ(ProtocolNames[p], row->name) << p;
        EXPECT_EQ(module_by_number(p), PROTOCOL_GetModule(p)) << p;
        EXPECT_LE(row->default_channels, row->max_channels) << p;
        EXPECT_LE(row->max_channels, 16) << p;
        bool radio = p >= 1 && p <= 56;
        EXPECT_EQ(radio, PROTOCOL_ChannelMap(p) != NULL) << p;
    }
    EXPECT_EQ(NULL, PROTOCOL_Info(PROTOCOL_COUNT));
    EXPECT_EQ(NULL, PROTOCOL_ChannelMap(200));
    EXPECT_EQ((unsigned)MODULE_NONE, PROTOCOL_GetModule(200));
    for (int p : {1, 2, 3, 4})
        EXPECT_EQ(EATRG, PROTOCOL_ChannelMap(p)) << p;
    for (int p : {5, 6, 29, 30, 31})
        EXPECT_EQ(TAERG, PROTOCOL_ChannelMap(p)) << p;
    for (int p : {7, 21, 28, 32, 56})
        EXPECT_EQ(AETRG, PROTOCOL_ChannelMap(p)) << p;
    EXPECT_EQ(16, PROTOCOL_Info(PROTOCOL_FRSKYX)->max_channels);
    EXPECT_EQ(7, PROTOCOL_Info(PROTOCOL_DSM2)->default_channels);
    EXPECT_EQ(13, PROTOCOL_Info(PROTOCOL_HUBSAN)->default_channels);
}

}  // namespace

// ---- The handlers' answers, row by row, through the manager ----

#include <string.h>
#include "test_protocol_fixture.h"

namespace {

// What a handler answers on a fresh model (all options 0). auto: the answer with no fixed ID; id: 'f'
// the model's fixed ID, 'o' an ID of its own, '0' always 0; telem: the state, or 'T' on when the
// option "Telemetry" reads "On", 'U' on unless it reads "Off"; kind: the telemetry kind.
struct Answers {
    int proto, max, def, autobind;
    char id;
    int telem, kind;
};
enum { ON = 'T', UNLESS_OFF = 'U', FR = TELEMKIND_FRSKY, DV = TELEMKIND_DEVO, DS = TELEMKIND_DSM };
const Answers answers[] = {
    {1, 12, 8, 1, 'o', UNLESS_OFF, DV}, {2, 8, 8, 1, '0', -1, 0}, {3, 7, 6, 1, '0', -1, 0},
    {4, 4, 4, 1, '0', -1, 0}, {5, 12, 7, 0, 'f', ON, DS}, {6, 12, 7, 0, 'f', ON, DS},
    {7, 12, 6, 0, '0', -1, 0}, {8, 9, 9, 0, 'f', -1, 0}, {9, 12, 8, 1, 'o', -1, 0},
    {10, 14, 8, 0, 'f', 1, FR}, {11, 13, 13, -1, '0', ON, DV}, {12, 4, 4, 1, 'f', -1, 0},
    {13, 10, 10, 0, '0', 1, FR}, {14, 8, 8, 0, 'f', ON, FR}, {15, 8, 8, 0, 'f', -1, 0},
    {16, 16, 8, 0, 'f', 1, FR}, {17, 7, 7, 0, 'f', -1, 0}, {18, 8, 8, 1, 'f', -1, 0},
    {19, 8, 8, 0, 'f', -1, 0}, {20, 8, 8, 0, 'f', 1, FR}, {21, 8, 8, 1, 'f', -1, 0},
    {22, 12, 6, 0, 'f', -1, 0}, {23, 13, 13, 1, 'f', -1, 0}, {24, 7, 6, 0, 'f', -1, 0},
    {25, 9, 5, 1, 'f', -1, 0}, {26, 9, 6, 1, 'f', -1, 0}, {27, -1, 5, 0, 'f', UNLESS_OFF, DS},
    {28, 6, 6, 0, 'f', -1, 0}, {29, 5, 5, 1, 'f', -1, 0}, {30, 11, 11, 0, 'f', -1, 0},
    {31, 7, 4, 0, 'f', -1, 0}, {32, 6, 6, 0, 'f', -1, 0}, {33, 6, 6, 0, 'f', -1, 0},
    {34, 12, 5, 1, 'f', -1, 0}, {35, 9, 9, 1, 'f', -1, 0}, {36, 11, 11, 1, 'f', -1, 0},
    {37, 11, 11, 1, 'f', -1, 0}, {38, 14, 14, 1, 'f', ON, DS}, {39, 11, 11, 1, 'f', -1, 0},
    {40, 12, 12, 1, 'f', -1, 0}, {41, 9, 9, 1, 'f', -1, 0}, {42, 8, 8, 0, 'f', -1, 0},
    {43, 10, 10, 1, 'f', -1, 0}, {44, -1, 16, 1, '0', ON, DS}, {45, 11, 11, 1, 'f', -1, 0},
    {46, 6, 6, 1, 'f', -1, 0}, {47, 10, 10, 1, 'f', -1, 0}, {48, 10, 10, 0, 'f', 1, FR},
    {49, 10, 10, 1, 'f', -1, 0}, {50, 10, 10, 1, 'f', -1, 0}, {51, 5, 5, 1, 'f', 1, FR},
    {52, 5, 5, 0, 'f', -1, 0}, {53, 5, 5, 1, 'f', -1, 0}, {54, 8, 8, 0, 'f', 1, FR},
    {55, 8, 8, 1, 'f', -1, 0}, {56, 5, 5, 1, 'f', -1, 0}, {57, 11, 6, 1, '0', -1, 0},
    {58, 12, 6, 1, '0', -1, 0},
};

// The value text option `name` holds in the model, or NULL when the protocol has no such option.
const char *option_text(const char *name)
{
    const char **opt = PROTOCOL_GetOptions();
    for (unsigned i = 0; opt && *opt; i++, opt = PROTOCOL_NextOption(opt))
        if (strcmp(*opt, name) == 0)
            return opt[1 + Model.proto_opts[i]];
    return NULL;
}

TEST_F(ProtocolTest, EveryHandlerAnswersAsItsRow)
{
    for (const Answers &a : answers) {
        const char *name = ProtocolNames[a.proto];
        CONFIG_ClearModel();
        Model.protocol = (u8)a.proto;
        PROTOCOL_Load();
        PROTOCOL_GetOptions();                      // (PPM takes its defaults here)
        int max = a.max;
        if (a.proto == 27)
            max = strcmp(option_text("CRTP Mode"), "CPPM") == 0 ? 12 : 5;
        if (max > 0) {
            EXPECT_EQ(max, PROTOCOL_NumChannels()) << name;
        }
        EXPECT_EQ(a.def, PROTOCOL_DefaultNumChannels()) << name;
        int autobind = a.autobind;
        if (a.proto == PROTOCOL_HUBSAN)
            autobind = strcmp(option_text("Format"), "H107") == 0;
        EXPECT_EQ(autobind, PROTOCOL_AutoBindEnabled()) << name;
        int telem = a.telem;
        if (telem == ON || telem == UNLESS_OFF) {
            const char *t = option_text("Telemetry");
            ASSERT_TRUE(t) << name;
            telem = telem == ON ? strcmp(t, "On") == 0 : strcmp(t, "Off") != 0;
        }
        EXPECT_EQ(telem, PROTOCOL_GetTelemetryState()) << name;
        if (telem != -1) {
            EXPECT_EQ(a.kind, PROTOCOL_GetTelemetryType()) << name;
        }
        // A fixed ID: the protocols that bind by themselves without one now wait for the Bind action.
        Model.fixed_id = 0x123456;
        if (a.id == 'f') {
            EXPECT_EQ(0x123456u, PROTOCOL_CurrentID()) << name;
        }
        if (a.id == '0') {
            EXPECT_EQ(0u, PROTOCOL_CurrentID()) << name;
        }
        if (a.proto == PROTOCOL_DEVO || a.proto == PROTOCOL_WK2801 || a.proto == PROTOCOL_FLYSKY) {
            EXPECT_EQ(0, PROTOCOL_AutoBindEnabled()) << name;
        }
    }
    CONFIG_ClearModel();
    PROTOCOL_Load();
    EXPECT_EQ(TELEMKIND_DEVO, PROTOCOL_GetTelemetryType());     // None
}

// PROTO_CMD_PROBE_MODULE and PROTO_CMD_DEINIT on the emulated chips, which are all present: every chip
// protocol reports its chip, apart from the handlers that do not probe. Of those, WK2x01 and ESky also
// ignore DEINIT (their timer runs on), CFlie stops its timer and answers 0, and PPM and USBHID only
// release their port.
TEST_F(ProtocolTest, ProbeAndDeInitAnswers)
{
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
        const char *name = ProtocolNames[p];
        bool no_probe = p == PROTOCOL_WK2801 || p == PROTOCOL_WK2601 || p == PROTOCOL_WK2401 || p == 27 ||
                        p == 32 || p == PROTOCOL_PPM || p == PROTOCOL_USBHID;
        bool keeps_timer = no_probe && p != 27;
        CONFIG_ClearModel();
        Model.protocol = (u8)p;
        PROTOCOL_Load();
        ProtoCmdFn cmds = PROTOCOL_TableHandler(p);
        EXPECT_EQ(no_probe ? 0 : 1, cmds(PROTO_CMD_PROBE_MODULE)) << name;
        PROTOCOL_Init(1);
        HEADLESS_Advance(50);
        EXPECT_EQ(no_probe ? 0 : 1, cmds(PROTO_CMD_DEINIT)) << name;
        EXPECT_EQ(keeps_timer, timer_armed()) << name;
        PROTOCOL_DeInit();
        EXPECT_FALSE(timer_armed()) << name;
    }
}

}  // namespace
