// Shared pieces of the nRF24L01 protocol tests: a running virtual clock with every module fitted and
// the mixer stopped (the tests write Channels themselves), and the XN297 frame decoding the
// receivers do.
#pragma once
#include <string.h>
#include <vector>
#include <gtest/gtest.h>
#include "protocol/test_protocol_fixture.h"
#include "protocol/support/radio.h"
#include "protocol/spi/nrf24l01.h"
#include "services/telemetry.h"
#include "misc.h"

// The XN297 whitening sequence (fixed by the chip), from the first address byte on.
static const u8 kXn297Scramble[35] = {
    0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88, 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62,
    0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC, 0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};

// A whitened XN297 frame with a 5-byte address: the address (first byte first) and the payload.
struct Xn297Frame {
    std::vector<u8> addr, payload;
};
static inline Xn297Frame xn297_decode(const std::vector<u8> &f, size_t len)
{
    Xn297Frame d;
    for (int j = 4; j >= 0; j--)
        d.addr.push_back(f.at((size_t)j) ^ kXn297Scramble[j]);
    for (size_t k = 0; k < len; k++)
        d.payload.push_back(bit_reverse(f.at(5 + k) ^ kXn297Scramble[5 + k]));
    return d;
}
// A reply as it arrives on air for a 5-byte address: bits reversed and whitened.
static inline std::vector<u8> xn297_on_air(const std::vector<u8> &data)
{
    std::vector<u8> r;
    for (size_t i = 0; i < data.size(); i++)
        r.push_back(bit_reverse(data[i]) ^ kXn297Scramble[5 + i]);
    return r;
}

class NrfProtocolTest : public ProtocolTest {
protected:
    void SetUp() override
    {
        ProtocolTest::SetUp();
        CLOCK_ClearMsecCallback(0);     // Channels stay as the test writes them
        for (int i = 0; i < NUM_OUT_CHANNELS; i++)
            Channels[i] = 0;
        Model.tx_power = TXPOWER_1mW;
    }
    // Starts protocol proto; returns the start time in µs.
    u32 start(unsigned proto)
    {
        Model.protocol = proto;
        EMURADIO_TakePackets();
        EMURADIO_TakeTransfers();
        u32 t0 = HEADLESS_NowUs();
        PROTOCOL_Init(1);
        return t0;
    }
    // Runs the virtual clock for ms and returns the packets sent meanwhile.
    static std::vector<EmuRadioEvent> run(u32 ms)
    {
        HEADLESS_Advance(ms);
        return EMURADIO_TakePackets();
    }
};
