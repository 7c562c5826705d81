// The hardware description: module names, pin forms, power amplifiers, configuration bytes, identity.
#include <string.h>
#include "support/fixture.h"
#include "config/hardware.h"
#include "config/ini.h"
#include "config/tx.h"

namespace {

// Feeds hardware description lines to CONFIG_HardwareIniHandler and checks what ends up in the
// global Transmitter. The pin table and the key test call the handler directly on a zeroed record,
// so the return value and the stored field are seen together. The file tests go through
// CONFIG_LoadTx, which lays hardware.ini over the default fit and then takes the user settings
// from tx.ini. Transmitter outlives each test, which is why the two direct tests clear it before
// they start.
struct PinCase {
    const char *key;
    const char *value;
    // Index of the module_enable slot to watch; for the unknown name cc2501 it is just a slot that
    // must stay as it was.
    int module;
    int accepted;       // handler result
    u32 port, pin;      // the module's enable pin afterwards
};

class HardwarePins : public ::testing::TestWithParam<PinCase> {};

TEST_P(HardwarePins, EnableLine)
{
    const PinCase &c = GetParam();
    memset(&Transmitter, 0, sizeof(Transmitter));
    // No accepted row stores these two values, so an untouched slot can be told from one that None
    // has set to 0.
    Transmitter.module_enable[c.module] = {0x12345678, 0x4};
    EXPECT_EQ(c.accepted, CONFIG_HardwareIniHandler(NULL, "modules", c.key, c.value)) << c.key << "=" << c.value;
    EXPECT_EQ(c.port, Transmitter.module_enable[c.module].port) << c.key << "=" << c.value;
    EXPECT_EQ(c.pin, Transmitter.module_enable[c.module].pin) << c.key << "=" << c.value;
}

// For ports A to E and G the pin is a mask, 1 shifted left by the number: B12 gives 0x1000, d15
// gives 0x8000. For F and S the digits are taken as a hexadecimal number, so s1A gives 0x1A. A
// result of 0 does not mean that nothing was stored: A16 has already set the port when its number
// is refused, and S2 for multimod sets both fields.
INSTANTIATE_TEST_SUITE_P(Table, HardwarePins, ::testing::Values(
    PinCase{"enable-cyrf6936", "B12", 0, 1, 0xBBBBBBBB, 0x1000},
    PinCase{"enable-CYRF6936", "b12", 0, 1, 0xBBBBBBBB, 0x1000},
    PinCase{"enable-a7105", "A13", 1, 1, 0xAAAAAAAA, 0x2000},
    PinCase{"ENABLE_cc2500", "C0", 2, 1, 0xCCCCCCCC, 0x1},
    PinCase{"enable nrf24l01", "d15", 3, 1, 0xDDDDDDDD, 0x8000},
    PinCase{"enable-NRF24L01", "E4", 3, 1, 0xEEEEEEEE, 0x10},
    PinCase{"enable-a7105", "g3", 1, 1, 0xABCDEFAB, 0x8},
    PinCase{"enable-a7105", "S1", 1, 1, 0xFFFFFFFF, 0x1},
    PinCase{"enable-cc2500", "F1", 2, 1, 0xFFFFFFFF, 0x1},
    PinCase{"enable-cc2500", "s1A", 2, 1, 0xFFFFFFFF, 0x1A},
    PinCase{"enable-cyrf6936", "None", 0, 1, 0, 0},
    PinCase{"enable-cyrf6936", "none", 0, 1, 0, 0},
    PinCase{"enable-cyrf6936", "X3", 0, 0, 0x12345678, 0x4},
    PinCase{"enable-cyrf6936", "", 0, 0, 0x12345678, 0x4},
    PinCase{"enable-cyrf6936", "A16", 0, 0, 0xAAAAAAAA, 0x4},
    PinCase{"enable-multimod", "S2", 4, 0, 0xFFFFFFFF, 0x2},
    PinCase{"enable-cc2501", "B3", 2, 0, 0x12345678, 0x4},
    PinCase{"enable", "B3", 0, 0, 0x12345678, 0x4},
    PinCase{"enable-", "B3", 0, 0, 0x12345678, 0x4}));

TEST(Hardware, PowerAmplifierConfigForceAndUnknownKeys)
{
    memset(&Transmitter, 0, sizeof(Transmitter));
    // In module number order, since the loop compares each looked-up number with the index; the
    // mixed case shows that case is ignored.
    const char *names[] = {"CYRF6936", "a7105", "Cc2500", "NRF24l01", "multimod"};
    for (int m = 0; m < NUM_TX_MODULES; m++) {
        std::string n = names[m];
        EXPECT_EQ(m, CONFIG_ModuleByName(n.c_str()));
        EXPECT_EQ(1, CONFIG_HardwareIniHandler(NULL, "modules", ("has_pa-" + n).c_str(), "1"));
        EXPECT_EQ(1, CONFIG_HardwareIniHandler(NULL, "Modules", ("config-" + n).c_str(), "1a2"));
        EXPECT_EQ(0xA2, Transmitter.module_config[m]) << "hexadecimal, low byte";
    }
    // One bit per module, bits 0 to 4 after the loop.
    EXPECT_EQ(0x1F, Transmitter.module_poweramp);
    // The character after has_pa may be a colon as well as a dash. Module 1 loses its bit: 0x1F
    // without 0x02 is 0x1D.
    EXPECT_EQ(1, CONFIG_HardwareIniHandler(NULL, "modules", "has_pa:a7105", "0"));
    EXPECT_EQ(0x1D, Transmitter.module_poweramp);
    EXPECT_EQ(0, CONFIG_HardwareIniHandler(NULL, "modules", "has_pa-cc2501", "1"));
    EXPECT_EQ(0, CONFIG_HardwareIniHandler(NULL, "modules", "config", "1"));
    EXPECT_EQ(0, CONFIG_HardwareIniHandler(NULL, "modules", "power", "1"));
    // A name has to match in full; the start of one is not enough.
    EXPECT_EQ(-1, CONFIG_ModuleByName("cyrf"));

    EXPECT_EQ(1, CONFIG_HardwareIniHandler(NULL, "modules", "force", "0"));
    EXPECT_EQ(0, Transmitter.extra_hardware & FORCE_MODULES);
    // Any number but 0 turns the flag on, and the flag itself is stored, not the 2.
    EXPECT_EQ(1, CONFIG_HardwareIniHandler(NULL, "modules", "FORCE", "2"));
    EXPECT_EQ(FORCE_MODULES, Transmitter.extra_hardware);

    EXPECT_EQ(0, CONFIG_HardwareIniHandler(NULL, "radio", "force", "1"));
    // Before the first section an unknown key is accepted, unlike in [modules], so it does not
    // make the line faulty.
    EXPECT_EQ(1, CONFIG_HardwareIniHandler(NULL, "", "anything", "goes"));
    EXPECT_EQ(1, CONFIG_HardwareIniHandler(NULL, "", "TXID", "a1b2c3d4"));
    EXPECT_EQ(0xA1B2C3D4u, Transmitter.txid);
}

TEST(Hardware, FileReadAfterTheDefaultFitAndBeforeTxIni)
{
    TempRoot root;
    root.write("hardware.ini",
               "; a transmitter with two extra chips\n"
               "extra-switches=3x2\n"
               "txid=1234abcd\n"
               "[modules]\n"
               "enable-cyrf6936=None\n"
               "enable-cc2500=A14\n"
               "has_pa-cc2500=1\n"
               "has_pa-cyrf6936=0\n"
               "config-cc2500=05\n"
               "force=1\n");
    root.write("tx.ini", "mode=1\n");
    CONFIG_LoadTx();
    // None takes away a chip that the default fit has: with an empty hardware.ini the same port is
    // 0xBBBBBBBB further down.
    EXPECT_EQ(0u, Transmitter.module_enable[0].port);
    EXPECT_EQ(0xAAAAAAAAu, Transmitter.module_enable[2].port);
    EXPECT_EQ(0x4000u, Transmitter.module_enable[2].pin);
    EXPECT_EQ(1 << 2, Transmitter.module_poweramp);
    EXPECT_EQ(5, Transmitter.module_config[2]);
    EXPECT_EQ(FORCE_MODULES, Transmitter.extra_hardware);
    EXPECT_EQ(0x1234ABCDu, Transmitter.txid);
    EXPECT_EQ(1u, Transmitter.mode);
    EXPECT_EQ(0u, Transmitter.ignore_src) << "two three-position switches";

    // The hardware fields never go to tx.ini.
    ASSERT_EQ(1, CONFIG_WriteTx());
    // With hardware.ini emptied after the save, any old hardware value still seen after the next
    // load could only have come from tx.ini.
    root.write("hardware.ini", "");
    CONFIG_LoadTx();
    EXPECT_EQ(0xBBBBBBBBu, Transmitter.module_enable[0].port);
    EXPECT_EQ(0u, Transmitter.txid);
    EXPECT_EQ(0, Transmitter.extra_hardware);
    // Bits 9 to 14, six sources, are ignored when no extra switches are declared.
    EXPECT_EQ(0x7E00u, Transmitter.ignore_src);
    EXPECT_EQ(1u, Transmitter.mode);
}

TEST(Hardware, BundledFileDescribesEveryChipWithAnAmplifier)
{
    TempRoot root;
    root.copy_image();
    // Parsed directly first because the result gives the first faulty line, which the load below
    // does not hand back here.
    EXPECT_EQ(0, CONFIG_IniParse("hardware.ini", CONFIG_HardwareIniHandler, NULL))
        << "every line of the bundled file is accepted";
    CONFIG_LoadTx();
    for (int m = 0; m < 4; m++)
        EXPECT_NE(0u, Transmitter.module_enable[m].port) << "module " << m;
    // The mask leaves out bit 4, the multimod, about which the test says nothing.
    EXPECT_EQ(0xF, Transmitter.module_poweramp & 0xF);
    EXPECT_EQ(0u, Transmitter.ignore_src) << "SW A and SW B with three positions each";
}

} // namespace
