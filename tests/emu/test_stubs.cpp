// The emulated board's fixed answers: pin notation, MCU serial number, file clearing and listing.
#include <string.h>
#include <unistd.h>
#include <limits.h>
#include <set>
#include <string>
#include "support/fixture.h"
#include "target.h"
#include "config/tx.h"

namespace {

// Preloaded into a pin before a call, so that a word the call left alone can be told from one it
// wrote. Neither half matches a port or pin word that the accepted notations below produce.
const mcu_pin OLD = {0x12345678, 0x5555};

// The return value is checked apart from the two stored words, because a row can expect 0 even
// though the port, or both words, were written.
struct PinCase {
    const char *text;
    int module;
    u32 port, pin;
    int result;
};

} // namespace

TEST(McuSetPin, Notation)
{
    // For port letters the number is a bit position, so "B12" gives 1 << 12 = 0x1000. After S or F
    // the digits are the pin word itself, read as hexadecimal: "S1A" gives 0x1A.
    static const PinCase cases[] = {
        {"b12", 0, 0xBBBBBBBB, 0x1000, 1},
        {"B12", 0, 0xBBBBBBBB, 0x1000, 1},
        {"B12", 1, 0xBBBBBBBB, 0x1000, 1},
        {"B12", 2, 0xBBBBBBBB, 0x1000, 1},
        {"B12", 3, 0xBBBBBBBB, 0x1000, 1},
        {"B12", 4, 0xBBBBBBBB, 0x1000, 0},      // MultiMod: stored, but reported as 0
        {"S1", 4, 0xFFFFFFFF, 1, 0},
        {"a0", 0, 0xAAAAAAAA, 0x0001, 1},
        {"A15", 0, 0xAAAAAAAA, 0x8000, 1},
        {"C3", 1, 0xCCCCCCCC, 0x0008, 1},
        {"d4", 2, 0xDDDDDDDD, 0x0010, 1},
        {"E5", 3, 0xEEEEEEEE, 0x0020, 1},
        {"G6", 0, 0xABCDEFAB, 0x0040, 1},
        {"g7", 0, 0xABCDEFAB, 0x0080, 1},
        {"S1", 0, 0xFFFFFFFF, 0x01, 1},
        {"F1", 0, 0xFFFFFFFF, 0x01, 1},
        {"S1A", 0, 0xFFFFFFFF, 0x1A, 1},        // hexadecimal switch pattern
        {"f1a", 0, 0xFFFFFFFF, 0x1A, 1},
        {"none", 0, 0, 0, 1},
        {"None", 3, 0, 0, 1},
        {"NONE", 1, 0, 0, 1},
        {"B", 0, 0xBBBBBBBB, 0x0001, 1},        // no digits: bit 0
        // Rejected texts: the port word of a known letter is stored, the pin word is kept.
        {"A16", 0, 0xAAAAAAAA, OLD.pin, 0},
        {"B-1", 0, 0xBBBBBBBB, OLD.pin, 0},
        {"A99999999999", 0, 0xAAAAAAAA, OLD.pin, 0},
        // No accepted form at all: nothing changes.
        {"X3", 0, OLD.port, OLD.pin, 0},
        {"", 0, OLD.port, OLD.pin, 0},
        {"Nonesuch", 0, OLD.port, OLD.pin, 0},
        {"3", 0, OLD.port, OLD.pin, 0},
    };
    for (const PinCase &c : cases) {
        // The pin has to be the real slot inside Transmitter, since the result depends on which
        // slot is passed: "B12" returns 1 for slots 0 to 3 and 0 for slot 4. Rows share slots, so
        // each starts again from OLD.
        mcu_pin *pin = &Transmitter.module_enable[c.module];
        *pin = OLD;
        EXPECT_EQ(c.result, MCU_SetPin(pin, c.text)) << c.text << " module " << c.module;
        EXPECT_EQ(c.port, pin->port) << c.text;
        EXPECT_EQ(c.pin, pin->pin) << c.text;
    }
    mcu_pin other = OLD;                                // a pin that is no module's enable pin
    // As with slot 4, 0 does not mean that nothing was stored: both words are still written.
    EXPECT_EQ(0, MCU_SetPin(&other, "B12"));
    EXPECT_EQ(0xBBBBBBBBu, other.port);
    EXPECT_EQ(0x1000u, other.pin);
}

TEST(McuInitModules, EnablesTheCyrfOnB12Only)
{
    // Starting from zero proves that the init call supplies B12, while OLD in the A7105 slot shows
    // that the call leaves that one alone.
    Transmitter.module_enable[CYRF6936] = {0, 0};
    Transmitter.module_enable[A7105] = OLD;
    Transmitter.module_poweramp = 0;
    MCU_InitModules();
    EXPECT_EQ(0xBBBBBBBBu, Transmitter.module_enable[CYRF6936].port);
    EXPECT_EQ(0x1000u, Transmitter.module_enable[CYRF6936].pin);
    EXPECT_EQ(1, Transmitter.module_poweramp);
    EXPECT_EQ(OLD.port, Transmitter.module_enable[A7105].port);
    EXPECT_EQ(OLD.pin, Transmitter.module_enable[A7105].pin);
}

TEST(McuSerialNumber, DerivedFromTheTransmitterIdentity)
{
    struct { u32 txid; u8 bytes[12]; } cases[] = {
        {0, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
        {1, {0xEB, 0x15, 0x81, 0x1D, 0x15, 0x41, 0x1B, 0xB1, 0x42, 0x5B, 0x93, 0x23}},
        {0x12345678, {0x1C, 0x83, 0xB8, 0xB7, 0x80, 0x38, 0x95, 0x20, 0x38, 0x15, 0x23, 0xA4}},
        {0xFFFFFFFF, {0x94, 0xCE, 0x1A, 0x39, 0xCC, 0x9A, 0x0D, 0x78, 0x9B, 0x8D, 0x66, 0xD0}},
    };
    u32 saved = Transmitter.txid;
    for (auto &c : cases) {
        Transmitter.txid = c.txid;
        // Short lengths must give a prefix of the same 12 bytes, 0 must write nothing, and 20 must
        // stop after 12. The 24-byte buffer keeps bytes 12 to 23 as filler, so writing too far
        // shows up inside it.
        for (int len : {12, 6, 4, 1, 0, 20}) {
            u8 buf[24];
            memset(buf, 0x5A, sizeof(buf));
            MCU_SerialNumber(buf, len);
            int n = len < 12 ? len : 12;
            EXPECT_EQ(0, memcmp(c.bytes, buf, (size_t)n)) << std::hex << c.txid << " len " << std::dec << len;
            for (int i = n; i < (int)sizeof(buf); i++)
                ASSERT_EQ(0x5A, buf[i]) << "byte " << i << " written for len " << len;
        }
    }
    Transmitter.txid = saved;
}

TEST(Fempty, ZeroesTheFileKeepingItsLength)
{
    TempRoot root;
    root.write("datalog.bin", std::string(1000, 'x'));
    // Update mode keeps the 1000 bytes in place; a mode that truncates would leave nothing to
    // clear.
    FILE *fh = fopen("datalog.bin", "r+b");
    ASSERT_NE(nullptr, fh);
    // Starts in the middle, so clearing only from the current position onwards would leave 321
    // bytes of 'x' and fail.
    fseek(fh, 321, SEEK_SET);
    fempty(fh);
    EXPECT_EQ(0, ftell(fh));
    fputc('y', fh);                             // the position really is the start
    fclose(fh);
    std::string after = root.read("datalog.bin");
    EXPECT_EQ(std::string("y") + std::string(999, '\0'), after);
}

TEST(FsDir, ListsEveryEntryCutTo12Characters)
{
    TempRoot root;
    root.write("template/LONGFILENAME.INI", "");
    root.write("template/HELI.INI", "");
    root.write("template/SUBDIR/x.ini", "");
    ASSERT_EQ(1, FS_OpenDir("template"));
    std::set<std::string> names;
    // One byte more than a name needs: 12 characters and the terminator fill indexes 0 to 12, and
    // index 13 is a guard.
    char name[14];
    // Bounded so that a listing that never reports its end cannot hang the test.
    for (int guard = 0; guard < 100; guard++) {
        // Refilled on each pass, so the guard check covers the latest call. "LONGFILENAME.INI"
        // becomes "LONGFILENAME" with its terminator at index 12.
        memset(name, 'Z', sizeof(name));
        int r = FS_ReadDir(name);
        if (r == 0)
            break;
        EXPECT_EQ(1, r);
        EXPECT_EQ('Z', name[13]);               // never more than the 13-byte buffer
        names.insert(name);
    }
    FS_CloseDir();
    // A set is compared because directory order is not fixed. SUBDIR appears by name, but the
    // x.ini inside it must not.
    EXPECT_EQ((std::set<std::string>{".", "..", "HELI.INI", "LONGFILENAME", "SUBDIR"}), names);

    EXPECT_EQ(0, FS_OpenDir("nosuchdir"));
    EXPECT_EQ(0, FS_ReadDir(name));             // a failed listing reads as empty
    FS_CloseDir();
    EXPECT_EQ(0, FS_ReadDir(name));             // and so does a closed one
}

TEST(FsMount, EntersTheRootBelowTheStartDirectory)
{
    TempRoot root;
    ASSERT_EQ(0, chdir(root.top().c_str()));
    EXPECT_EQ(1, FS_Mount());
    char cwd[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    // The system reports the working directory with symbolic links resolved, so root.root() must
    // be in that form too for this text comparison to hold.
    EXPECT_EQ(root.root(), std::string(cwd));
    EXPECT_EQ(0, FS_Mount());                   // no filesystem/vezi7v below the root itself
}

TEST(BoardAnswers, FixedValues)
{
    EXPECT_EQ(5100, PWR_ReadVoltage());
    EXPECT_EQ(0, PROTOSPI_read3wire());        // no chip selected: nothing drives the line
    EXPECT_EQ(0x5A, PROTOSPI_xfer(0x5A));
    EXPECT_EQ(1, SPI_ConfigSwitch(0x0F, 0x01));
    EXPECT_EQ(0, SPI_ProtoGetPinConfig(1, 2));
    volatile u16 pulses[] = {1000, 1500, 2000, 0};
    // Neither call has a result to check; the test only needs both to return, the second one with
    // no pulse list.
    PPM_Enable(400, pulses);
    PPM_Enable(400, nullptr);
}
