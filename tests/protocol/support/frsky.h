// Test support for the FrSky protocols on the CC2500: a running board with the mixer stopped (the
// tests write Channels themselves), a fixed model ID, reference checksums written from the receivers'
// definitions, and helpers that run virtual time while collecting what went on air.
#pragma once
#include <string>
#include <vector>
#include "protocol/test_protocol_fixture.h"
#include "misc.h"
#include "emu/radio/capture.h"
#include "protocol/spi/cc2500.h"
#include "services/telemetry.h"
#include "protocol/support/radio.h"

class FrskyTest : public ProtocolTest {
protected:
    u32 t_start = 0;    // µs of the protocol's start
    void SetUp() override
    {
        ProtocolTest::SetUp();
        CLOCK_ClearMsecCallback(0);             // no mixer runs: the tests set Channels
        for (int i = 0; i < NUM_OUT_CHANNELS; i++)
            Channels[i] = 0;
        Model.fixed_id = 0x00123456;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_3mW;           // PATABLE 0x57
        EMURADIO_TakeTransfers();
        EMURADIO_TakePackets();
    }
    // Starts protocol proto (bound receiver, or binding), dropping what the start-up sent.
    void start(unsigned proto, bool bind = false)
    {
        Model.protocol = proto;
        PROTOCOL_Init(1);
        if (bind)
            PROTOCOL_Bind();
        t_start = HEADLESS_NowUs();
        EMURADIO_TakeTransfers();
        EMURADIO_TakePackets();
    }
    // Runs virtual time until n packets went on air (at most max_ms); returns them.
    static std::vector<EmuRadioEvent> packets(size_t n, u32 max_ms = 60000)
    {
        std::vector<EmuRadioEvent> v;
        for (u32 i = 0; i < max_ms && v.size() < n; i++) {
            HEADLESS_Tick();
            for (EmuRadioEvent &e : EMURADIO_TakePackets())
                if (e.kind == EMURADIO_PACKET)
                    v.push_back(e);
        }
        return v;
    }
    // Runs virtual time for ms milliseconds; returns the bus transfers made.
    static std::vector<EmuRadioTransfer> transfers_for(u32 ms)
    {
        EMURADIO_TakeTransfers();
        HEADLESS_Advance(ms);
        EMURADIO_TakePackets();
        return EMURADIO_TakeTransfers();
    }
};

// The ID source from the serial number and Model.fixed_id.
inline u32 ref_id_source(void)
{
    u32 s = 0x7649ECA9;
    u8 serial[12];
    MCU_SerialNumber(serial, 12);
    for (u8 b : serial)
        rand32_r(&s, b);
    for (int i = 0; i < 4; i++)
        rand32_r(&s, (u8)(Model.fixed_id >> (8 * i)));
    return rand32_r(&s, 0);
}

// CRC-8, polynomial x^8 + x^2 + x + 1, most significant bit first, computed bit by bit.
inline u8 ref_crc8(u8 seed, const std::vector<u8> &bytes)
{
    unsigned crc = seed;
    for (u8 b : bytes)
        for (int bit = 7; bit >= 0; bit--) {
            unsigned in = ((crc >> 7) ^ (b >> bit)) & 1;
            crc = ((crc << 1) & 0xFF) ^ (in ? 0x07 : 0);
        }
    return (u8)crc;
}

// The D16 checksum: the table of the reflected polynomial 0x8408 used most significant byte first.
inline u16 ref_crc16_entry(unsigned i)
{
    unsigned e = i;
    for (int s = 0; s < 8; s++)
        e = (e >> 1) ^ (e & 1 ? 0x8408 : 0);
    return (u16)e;
}
inline u16 ref_crc16(const u8 *p, size_t n)
{
    u16 crc = 0;
    for (size_t i = 0; i < n; i++)
        crc = (u16)((crc << 8) ^ ref_crc16_entry(((crc >> 8) ^ p[i]) & 0xFF));
    return crc;
}

// Transfers as "OUT" hex texts.
inline std::vector<std::string> out_hex(const std::vector<EmuRadioTransfer> &t)
{
    std::vector<std::string> v;
    for (const EmuRadioTransfer &x : t)
        v.push_back(hex(x.out));
    return v;
}
