// Transmitter settings: defaults, "tx.ini" reading and writing, the change checksum and safe saves.
#include <string.h>
#include "support/fixture.h"
#include "config/ini.h"
#include "config/tx.h"

namespace {

// Exercises the global Transmitter record on its way from tx.ini into memory and back to disk
// through tx.tmp. A load fills the record and keeps a checksum; tests then change fields directly,
// and the conditional save writes only if the checksum no longer matches. Read faults and
// interrupted saves are simulated by switches that each test turns off again. A table pairs short
// texts with their first faulty line. The calibration values in this text encode section and
// field, so 3002 can only be the min of calibrate3.
const char *const every_key_changed =
    "current_model=12\n"
    "language=3\n"
    "music_shutdown=1\n"
    "mode=4\n"
    "brightness=9\n"
    "contrast=2\n"
    "volume=7\n"
    "vibration=6\n"
    "power_alarm=15\n"
    "batt_alarm=4300\n"
    "batt_critical=3700\n"
    "batt_warning_interval=90\n"
    "splash_delay=10\n"
    "[calibrate1]\n  max=1001\n  min=1002\n  zero=1003\n"
    "[calibrate2]\n  max=2001\n  min=2002\n  zero=2003\n"
    "[calibrate3]\n  max=3001\n  min=3002\n  zero=3003\n"
    "[calibrate4]\n  max=4001\n  min=4002\n  zero=4003\n"
    "[autodimmer]\ntimer=4000000000\ndimvalue=3\n"
    "[countdowntimersettings]\nprealerttime=60000\nprealertinterval=5000\ntimeupinterval=2000\n"
    "[telemetry]\ntemp=farenheit\nlength=feet\n";

TEST(TxSettings, DefaultsWithoutAnyFile)
{
    TempRoot root;
    // The record is a global shared by the tests, so the values below have to come from this load
    // and not from zeroed memory at program start.
    CONFIG_LoadTx();
    EXPECT_EQ(1, Transmitter.current_model);
    EXPECT_EQ(2u, Transmitter.mode);
    EXPECT_EQ(4100, Transmitter.batt_alarm);
    EXPECT_EQ(3900, Transmitter.batt_critical);
    EXPECT_EQ(30, Transmitter.batt_warning_interval);
    EXPECT_EQ(5, Transmitter.brightness);
    EXPECT_EQ(5, Transmitter.contrast);
    EXPECT_EQ(10, Transmitter.volume);
    EXPECT_EQ(35, Transmitter.splash_delay);
    EXPECT_EQ(0, Transmitter.language);
    EXPECT_EQ(0, Transmitter.telem_units);
    EXPECT_EQ(20000u, Transmitter.auto_dimmer.timer);
    EXPECT_EQ(0, Transmitter.auto_dimmer.dimvalue);
    EXPECT_EQ(30000u, Transmitter.countdown_timer_settings.prealerttime);
    EXPECT_EQ(10000, Transmitter.countdown_timer_settings.prealertinterval);
    EXPECT_EQ(10000, Transmitter.countdown_timer_settings.timeupinterval);
    EXPECT_EQ(0xBBBBBBBBu, Transmitter.module_enable[0].port);
    EXPECT_EQ(0x1000u, Transmitter.module_enable[0].pin);
    EXPECT_EQ(1, Transmitter.module_poweramp);
    EXPECT_EQ(0u, Transmitter.module_enable[1].port);
    EXPECT_EQ(0u, Transmitter.txid);
    // 0x7E00 has bits 9 to 14 set, the numbers that the model input tests expect for SW A0 (9) up
    // to SW B2 (14).
    EXPECT_EQ(0x7E00u, Transmitter.ignore_src) << "no extra switches";
}

TEST(TxSettings, EveryKeyAtANonDefaultValue)
{
    TempRoot root;
    root.write("tx.ini", every_key_changed);
    CONFIG_LoadTx();
    EXPECT_EQ(12, Transmitter.current_model);
    EXPECT_EQ(3, Transmitter.language);
    EXPECT_EQ(1, Transmitter.music_shutdown);
    EXPECT_EQ(4u, Transmitter.mode);
    EXPECT_EQ(9, Transmitter.brightness);
    EXPECT_EQ(2, Transmitter.contrast);
    EXPECT_EQ(7, Transmitter.volume);
    EXPECT_EQ(6, Transmitter.vibration);
    EXPECT_EQ(15, Transmitter.power_alarm);
    EXPECT_EQ(4300, Transmitter.batt_alarm);
    EXPECT_EQ(3700, Transmitter.batt_critical);
    EXPECT_EQ(90, Transmitter.batt_warning_interval);
    EXPECT_EQ(10, Transmitter.splash_delay);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ((i + 1) * 1000 + 1, Transmitter.calibration[i].max);
        EXPECT_EQ((i + 1) * 1000 + 2, Transmitter.calibration[i].min);
        EXPECT_EQ((i + 1) * 1000 + 3, Transmitter.calibration[i].zero);
    }
    // Larger than the signed 32-bit maximum of 2147483647, so the value survives only if it is
    // read as unsigned.
    EXPECT_EQ(4000000000u, Transmitter.auto_dimmer.timer);
    EXPECT_EQ(3, Transmitter.auto_dimmer.dimvalue);
    EXPECT_EQ(60000u, Transmitter.countdown_timer_settings.prealerttime);
    EXPECT_EQ(5000, Transmitter.countdown_timer_settings.prealertinterval);
    EXPECT_EQ(2000, Transmitter.countdown_timer_settings.timeupinterval);
    EXPECT_EQ(TEMP_FAHRENHEIT | LENGTH_FEET, Transmitter.telem_units);
}

TEST(TxSettings, WriteThenReadBackIsIdenticalAndUnchanged)
{
    TempRoot root;
    root.write("tx.ini", every_key_changed);
    CONFIG_LoadTx();
    // The struct keyword is required because the variable Transmitter hides the type of the same
    // name.
    struct Transmitter loaded = Transmitter;
    ASSERT_EQ(1, CONFIG_WriteTx());
    EXPECT_FALSE(root.exists("tx.tmp"));
    const std::string written = root.read("tx.ini");
    // Position 0 means these keys must open the file in this order; the sections below may stand
    // anywhere.
    EXPECT_EQ(0u, written.find("current_model=12\nlanguage=3\nmusic_shutdown=1\nmode=4\n"));
    EXPECT_NE(std::string::npos, written.find("[calibrate2]\n  max=2001\n  min=2002\n  zero=2003\n"));
    EXPECT_NE(std::string::npos, written.find("[autodimmer]\ntimer=4000000000\ndimvalue=3\n"));
    EXPECT_NE(std::string::npos, written.find("[telemetry]\ntemp=farenheit\nlength=feet\n"));

    u32 crc = CONFIG_LoadTx();
    // A key missing from the written file would come back as its default, for example volume 10
    // instead of 7, and show up here.
    EXPECT_EQ(0, memcmp(&loaded, &Transmitter, sizeof(Transmitter)));
    EXPECT_EQ(crc, CONFIG_TxChecksum());
    CONFIG_SaveTxIfNeeded();
    EXPECT_EQ(written, root.read("tx.ini")) << "an unchanged record is not rewritten";
    // The load returns a checksum and not a line number, so a second parse is needed to see
    // whether a line was refused.
    EXPECT_EQ(0, ini_parse("tx.ini", CONFIG_TxIniHandler, NULL)) << "every written line is accepted";
}

TEST(TxSettings, DefaultsWrittenAndReadBackStayTheDefaults)
{
    TempRoot root;
    CONFIG_LoadTx();
    struct Transmitter defaults = Transmitter;
    ASSERT_EQ(1, CONFIG_WriteTx());
    // These spellings are part of the file format: the writer has to emit the words that the
    // reader recognises.
    EXPECT_NE(std::string::npos, root.read("tx.ini").find("temp=celcius\nlength=meters\n"));
    CONFIG_LoadTx();
    EXPECT_EQ(0, memcmp(&defaults, &Transmitter, sizeof(Transmitter)));
}

TEST(TxSettings, SaveOnlyWhenChanged)
{
    TempRoot root;
    CONFIG_LoadTx();
    // Nothing differs from the loaded defaults, so even a missing file is not created.
    CONFIG_SaveTxIfNeeded();
    EXPECT_FALSE(root.exists("tx.ini"));
    Transmitter.contrast = 8;
    CONFIG_SaveTxIfNeeded();
    EXPECT_NE(std::string::npos, root.read("tx.ini").find("contrast=8\n"));
    // No save would produce this text, so its survival proves that the second call wrote nothing.
    root.write("tx.ini", "marker\n");
    CONFIG_SaveTxIfNeeded();
    EXPECT_EQ("marker\n", root.read("tx.ini")) << "the save refreshed the kept checksum";
}

TEST(TxSettings, InterruptedSaveLeavesTheOldFileIntact)
{
    TempRoot root;
    root.write("tx.ini", every_key_changed);
    CONFIG_LoadTx();
    Transmitter.volume = 1;
    Transmitter.calibration[0].max = 55;
    CONFIG_SetSaveInterrupt(1);     // the process dies after writing the temporary file
    CONFIG_SaveTxIfNeeded();
    // The switch outlasts the call, so it is turned off before anything else saves.
    CONFIG_SetSaveInterrupt(0);
    EXPECT_EQ(every_key_changed, root.read("tx.ini"));
    EXPECT_NE(std::string::npos, root.read("tx.tmp").find("volume=1\n"));

    // The leftover tx.tmp holds volume=1, so reading 7 shows that the load takes only tx.ini.
    CONFIG_LoadTx();                // the next start finds the old settings
    EXPECT_EQ(7, Transmitter.volume);
    EXPECT_EQ(1001, Transmitter.calibration[0].max);
}

// A "tx.ini" that exists but cannot be read (an I/O error) leaves the defaults in use and is never
// written over; a missing one is no fault, and the next readable load saves again.
TEST(TxSettings, UnreadableFileIsNeverWrittenOver)
{
    TempRoot root;
    root.write("tx.ini", every_key_changed);
    CONFIG_SetReadFault("tx.ini");
    CONFIG_LoadTx();
    // Cleared before the saves, so their refusal comes from the remembered failed load and not
    // from a read that still fails.
    CONFIG_SetReadFault(NULL);
    EXPECT_TRUE(CONFIG_TxUnreadable());
    EXPECT_EQ(2u, Transmitter.mode);
    // Makes the record differ from what was loaded; otherwise the matching checksum alone would
    // stop the save.
    Transmitter.mode = 3;
    CONFIG_SaveTxIfNeeded();
    EXPECT_EQ(0, CONFIG_WriteTx());
    EXPECT_EQ(every_key_changed, root.read("tx.ini"));

    CONFIG_LoadTx();
    EXPECT_FALSE(CONFIG_TxUnreadable());
    EXPECT_EQ(4u, Transmitter.mode);
    Transmitter.mode = 3;
    EXPECT_EQ(1, CONFIG_WriteTx());
}

TEST(TxSettings, FailedSaveIsRetriedAtTheNextSave)
{
    TempRoot root;
    CONFIG_LoadTx();
    Transmitter.volume = 3;
    CONFIG_SetSaveInterrupt(1);
    CONFIG_SaveTxIfNeeded();
    CONFIG_SetSaveInterrupt(0);
    EXPECT_FALSE(root.exists("tx.ini"));
    // Writes only because the interrupted save left the kept checksum alone; had it been
    // refreshed, volume 3 would look already saved.
    CONFIG_SaveTxIfNeeded();
    EXPECT_NE(std::string::npos, root.read("tx.ini").find("volume=3\n"));
}

struct TxLine {
    const char *text;
    int faulty_line;    // result of parsing the text with the tx.ini handler
};

class TxLines : public ::testing::TestWithParam<TxLine> {};

TEST_P(TxLines, FaultyLinesAsSpecified)
{
    TempRoot root;
    root.write("tx.ini", GetParam().text);
    CONFIG_LoadTx();
    EXPECT_EQ(GetParam().faulty_line, ini_parse("tx.ini", CONFIG_TxIniHandler, NULL)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, TxLines, ::testing::Values(
    TxLine{"VOLUME=3\nBatt_Alarm=4000\n", 0},
    TxLine{"unknown=1\n", 1},
    TxLine{"[calibrate]\nmax=1\n", 2},
    TxLine{"[calibrate0]\nmax=1\n", 2},
    TxLine{"[calibrate5]\nmax=1\n", 0},
    TxLine{"[calibrate1]\nmid=1\n", 2},
    TxLine{"[autodimmer]\nfoo=1\n", 2},
    TxLine{"[countdowntimersettings]\ntimer=1\n", 2},
    TxLine{"[telemetry]\ntemp=kelvin\nspeed=fast\n", 3},
    TxLine{"[other]\nvolume=1\n", 2},
    TxLine{"mode=0\nmode=5\nmode=3\n", 1}));

TEST(TxSettings, ValuesAndTheirEdges)
{
    TempRoot root;
    root.write("tx.ini",
               "Volume=3\nbrightness=300\nbatt_alarm=70000\nmode=9\nsplash_delay=junk\n"
               "[CALIBRATE2]\nMAX=77\n"
               "[calibrate5]\nmax=1\n"
               "[telemetry]\ntemp=Farenheit\nlength=FEET\ntemp=celcius\n");
    // The refused mode=9 line does not stop the load, so the sections after it still take effect.
    CONFIG_LoadTx();
    EXPECT_EQ(3, Transmitter.volume);
    // Only the low bits are kept: 300 - 256 = 44 here, and 70000 - 65536 = 4464 for the battery
    // alarm.
    EXPECT_EQ(300 & 0xFF, Transmitter.brightness) << "stored into the field's width";
    EXPECT_EQ(70000 & 0xFFFF, Transmitter.batt_alarm);
    EXPECT_EQ(2u, Transmitter.mode) << "a stick mode outside 1..4 is refused";
    // Junk is stored as 0 and replaces the default of 35, whereas a refused mode keeps its
    // default.
    EXPECT_EQ(0, Transmitter.splash_delay);
    EXPECT_EQ(77, Transmitter.calibration[1].max);
    EXPECT_EQ(0, Transmitter.calibration[3].max);
    EXPECT_EQ(TEMP_FAHRENHEIT | LENGTH_FEET, Transmitter.telem_units) << "celcius leaves the bit";

    root.write("tx.ini", "[telemetry]\ntemp=celcius\nlength=miles\n");
    CONFIG_LoadTx();
    // Celcius clears no bit, so 0 here shows that each load starts from the default units and that
    // the unknown word miles sets nothing.
    EXPECT_EQ(0, Transmitter.telem_units);
}

} // namespace
