// Test support for the radio tests.
#include <string.h>
#include <algorithm>
#include "protocol/support/radio.h"
#include "target.h"
#include "config/tx.h"
#include "misc.h"
#include "emu/headless/headless.h"

// Resets the shared test state and turns IDs and bus traffic into values a test can compare. Both
// seed helpers finish in stir_id, so they differ only in the start value and the serial number.
// Comparisons of sent bytes go through hex, so expected text must be upper case without blanks.
void RadioTest::SetUp()
{
    HEADLESS_Reset();
    memset(&Transmitter, 0, sizeof(Transmitter));
}

std::string hex(const std::vector<u8> &bytes)
{
    return EMURADIO_Hex(bytes);
}

// seed stirred by the fixed ID's bytes when it is set, then by four zeros.
static u32 stir_id(u32 s, u32 fixed_id)
{
    // A fixed ID of 0 skips this loop; 0x00123456 feeds 56, 34, 12, 00.
    for (int i = 0; fixed_id && i < 4; i++)
        rand32_r(&s, (u8)(fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++)
        rand32_r(&s, 0);
    return s;
}

u32 seeded(u32 fixed_id)
{
    return stir_id(0xB2C54A2F, fixed_id);
}

u32 serial_seeded(u32 seed, u32 fixed_id)
{
    u8 serial[12];
    MCU_SerialNumber(serial, 12);
    for (u8 b : serial)
        rand32_r(&seed, b);
    return stir_id(seed, fixed_id);
}

bool wrote(const std::vector<EmuRadioTransfer> &t, const std::string &out)
{
    return std::any_of(t.begin(), t.end(), [&](const EmuRadioTransfer &x) { return hex(x.out) == out; });
}

std::vector<u8> unhex(const std::string &text)
{
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    std::vector<u8> v;
    // An odd last digit is dropped: "ABC" gives AB alone.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        v.push_back((u8)std::stoul(digits.substr(i, 2), nullptr, 16));
    return v;
}

std::vector<std::string> bus(const std::function<void()> &op, bool with_in)
{
    // Empties the capture first, or earlier transfers would lead op's list.
    EMURADIO_TakeTransfers();
    op();
    std::vector<std::string> v;
    for (const EmuRadioTransfer &t : EMURADIO_TakeTransfers())
        v.push_back(with_in ? hex(t.out) + "/" + hex(t.in) : hex(t.out));
    return v;
}
