// Module probing at start-up with hardware descriptions of fitted, missing, forced and switched
// modules, and the missing-module dialog that holds the start back.
#include "test_protocol_fixture.h"
#include "support/fixture.h"
#include "config/hardware.h"

namespace {

// Answer of the fake probe per module: 1 stands for a chip that is found, -1 for one that is not.
// SetUp puts every entry back to 1, so a test names just the modules it wants missing.
intptr_t probe_answer[MODULE_NONE];
int probes[MODULE_NONE];

// Stands in for a protocol's handler while the modules are probed. The command carries no module
// number, so the module is taken from Model.protocol, which the manager must therefore have set to
// the protocol it is probing. Other commands get 0.
intptr_t probing_cmds(enum ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_PROBE_MODULE) {
        unsigned m = PROTOCOL_GetModule(Model.protocol);
        probes[m]++;
        return probe_answer[m];
    }
    return 0;
}

class ProtocolModules : public ProtocolTest {
protected:
    TempRoot root;
    // The base set-up resets the protocol manager, so the probing handlers are installed after it.
    // The answers and counts are globals and would otherwise carry over from the test before.
    void SetUp() override
    {
        ProtocolTest::SetUp();
        for (auto &a : probe_answer)
            a = 1;
        for (auto &p : probes)
            p = 0;
        // Each module's walk meets one of these first (DEVO for the CYRF6936).
        for (unsigned p : {PROTOCOL_DEVO, PROTOCOL_DSM2, PROTOCOL_FLYSKY, PROTOCOL_FRSKY2WAY, PROTOCOL_V202})
            PROTOCOL_SetHandler(p, probing_cmds);
    }
    // Replaces the base fixture's "everything fitted" description. The order matters: clear the
    // old one, let the board fill in its defaults, then let hardware.ini change them. Call it
    // before PROTOCOL_InitModules, which probes by the result.
    void load_hardware(const char *ini)
    {
        root.write("hardware.ini", ini);
        memset(&Transmitter, 0, sizeof(Transmitter));
        MCU_InitModules();
        CONFIG_LoadHardware();
    }
    // The message is read out of the dialog's callback data, so check that the dialog is visible
    // first.
    static const char *dialog_text() { return (const char *)gui_objs.dialog.dialog.cbData; }
};

// The CYRF6936 needs no entry, because the board's default already enables it.
const char *const ALL_FITTED = "[modules]\nenable-a7105=A13\nenable-cc2500=C0\nenable-nrf24l01=D15\n";

// The walk changes Model.protocol in order to probe, so the test also checks that the model's own
// choice is back afterwards and is the protocol that gets started.
TEST_F(ProtocolModules, AllFittedStartsTheModelsProtocol)
{
    load_hardware(ALL_FITTED);
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_InitModules();
    for (int m = 0; m < MODULE_MULTIMOD; m++)
        EXPECT_EQ(1, probes[m]) << m;
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ((u32)PROTOCOL_PPM, Model.protocol);
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING, PROTOCOL_State());
    EXPECT_TRUE(timer_armed());         // PPM's own timer
}

TEST_F(ProtocolModules, OnlyFittedModulesAreProbed)
{
    load_hardware("");                  // the board's default: the CYRF6936 alone
    PROTOCOL_InitModules();
    EXPECT_EQ(1, probes[MODULE_CYRF6936]);
    // Counts cannot be negative, so a sum of 0 means that none of the three was probed.
    EXPECT_EQ(0, probes[MODULE_A7105] + probes[MODULE_CC2500] + probes[MODULE_NRF24L01]);
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_FLYSKY));
}

TEST_F(ProtocolModules, MissingModuleIsDisabledAndHoldsTheStartBehindTheDialog)
{
    load_hardware(ALL_FITTED);
    // Set before PROTOCOL_InitModules, the call that probes. FRSKYX shares this chip and goes with
    // it, while FLYSKY on the A7105 stays.
    probe_answer[MODULE_CC2500] = -1;
    Model.protocol = PROTOCOL_FRSKY2WAY;
    PROTOCOL_InitModules();
    EXPECT_EQ(0u, Transmitter.module_enable[MODULE_CC2500].port);
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_FRSKYX));
    EXPECT_TRUE(PROTOCOL_HasModule(PROTOCOL_FLYSKY));
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ("Missing Modules:\n CC2500", dialog_text());
    EXPECT_EQ(STATE_MODULE_DIALOG, PROTOCOL_State());
    PROTOCOL_Init(0);                   // deferred while the dialog is up
    PROTOCOL_CheckDialogs();
    EXPECT_EQ(STATE_MODULE_DIALOG, PROTOCOL_State());
    // Neither PROTOCOL_Init nor PROTOCOL_CheckDialogs got past the open dialog. Once it is closed,
    // the next PROTOCOL_CheckDialogs makes the start that was held back.
    DialogClose(&gui_objs.dialog.dialog.header, 1);
    PROTOCOL_CheckDialogs();
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING, PROTOCOL_State());
    EXPECT_EQ(16, PROTOCOL_NumChannels());      // its module is gone: the "none" answers
}

// With force=1 a failed probe still raises the dialog but does not disable the module. Two modules
// fail here, and the text names the first and puts "..." for the rest.
TEST_F(ProtocolModules, MissingAndForcedStaysSelectable)
{
    load_hardware("[modules]\nforce=1\nenable-a7105=A13\n");
    probe_answer[MODULE_CYRF6936] = -1;
    probe_answer[MODULE_A7105] = -1;
    PROTOCOL_InitModules();
    EXPECT_TRUE(PROTOCOL_HasModule(PROTOCOL_DEVO));
    EXPECT_TRUE(PROTOCOL_HasModule(PROTOCOL_FLYSKY));
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ("Missing Modules:\n CYRF6936 ...", dialog_text());
}

TEST_F(ProtocolModules, MultiModuleSwitch)
{
    load_hardware("[modules]\nenable-multimod=S2\nenable-a7105=S1\n");
    EXPECT_EQ(0xFFFFFFFFu, Transmitter.module_enable[MODULE_MULTIMOD].port);
    PROTOCOL_InitModules();
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_EQ(1, PROTOCOL_SetSwitch(MODULE_A7105));
    PROTOCOL_DeInit();

    // Second round with the same hardware but a switch that does not respond. The manager was
    // reset, so the FLYSKY handler is installed again before the modules are probed.
    emu_switch_fails = 1;
    PROTOCOL_Reset();
    PROTOCOL_SetHandler(PROTOCOL_FLYSKY, probing_cmds);
    PROTOCOL_InitModules();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ("Missing Modules:\nMultiMod", dialog_text());
    EXPECT_EQ(0, PROTOCOL_SetSwitch(MODULE_A7105));
    EXPECT_TRUE(PROTOCOL_HasModule(PROTOCOL_FLYSKY));   // the chip answered its probe
}

// ALL_FITTED has no enable-multimod entry, so there is no switch to set, whether for a real module
// or for MODULE_NONE.
TEST_F(ProtocolModules, NoSwitchFittedAnswersZero)
{
    load_hardware(ALL_FITTED);
    EXPECT_EQ(0, PROTOCOL_SetSwitch(MODULE_CYRF6936));
    EXPECT_EQ(0, PROTOCOL_SetSwitch(MODULE_NONE));
}

}  // namespace
