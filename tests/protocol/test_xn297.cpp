// The XN297 and HS6200 air formats built on the nRF24L01. The expected frames come from a bit-stream
// model written here from the formats' definitions: fields are appended bit by bit, whitening is an
// XOR with the whitening sequence read as a bit stream, and the CRC is computed one bit at a time.
#include "protocol/support/radio.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"
#include "protocol/spi/hs6200.h"

namespace {

// Applied from the first address bit onwards. Bits::whiten has no bounds check, so the address,
// header and payload together must stay within these 35 bytes; the longest case here, 5 + 25, uses
// 30.
const u8 xn_white[35] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88, 0x12, 0x69, 0xEE,
                         0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC, 0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3,
                         0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
// Final XOR of the plain frame's CRC when whitening is on, indexed by address length - 3 + payload
// length. The longest case, 5 - 3 + 25 = 27, takes the last entry.
const u16 xn_xor_white[28] = {0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB,
                              0x3828, 0x814B, 0xD461, 0xF494, 0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920,
                              0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};
// The same index, used when whitening is off.
const u16 xn_xor_plain[28] = {0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2, 0xE0EB, 0x0821, 0xBE07,
                              0x5F1A, 0xAF15, 0x4F0A, 0xAD24, 0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36,
                              0x129D, 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E};
// One byte per payload byte, starting anew with each payload. Its 15 entries bound the payload
// that hs6200_frame can take.
const u8 hs_white[15] = {0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC, 0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};

// A frame as a list of single bits in the order they go on air. Headers of 9 or 10 bits then need
// no shifting, and the payload after them may start in the middle of a byte.
struct Bits {
    std::vector<int> b;
    // Highest bit first: put(5, 3) appends 1, 0, 1.
    void put(unsigned v, int n) { for (int i = n - 1; i >= 0; i--) b.push_back((v >> i) & 1); }
    // Lowest bit first, the order of XN297 payload bytes: 0x01 comes out of bytes() as 0x80 when
    // it starts on a byte boundary.
    void put_lsb_first(u8 v) { for (int i = 0; i < 8; i++) b.push_back((v >> i) & 1); }
    // The sequence starts at bit `from`, highest bit first, so the tenth bit of the range meets
    // bit 6 of seq[1]. The range must not be longer than the sequence.
    void whiten(size_t from, size_t to, const u8 *seq)
    {
        for (size_t i = from; i < to; i++)
            b[i] ^= (seq[(i - from) / 8] >> (7 - (i - from) % 8)) & 1;
    }
    // Bitwise CRC with polynomial 0x1021, starting from c. The feedback is taken from the top bit
    // before the shift pushes it out. The bits are used as they stand, so whiten first where the
    // CRC is to cover whitened data.
    u16 crc(u16 c, size_t from, size_t to) const
    {
        for (size_t i = from; i < to; i++) {
            int feedback = ((c >> 15) & 1) ^ b[i];
            c = (u16)(c << 1);
            if (feedback)
                c ^= 0x1021;
        }
        return c;
    }
    // Rounds up to whole bytes and leaves the unused low bits of the last one 0. An enhanced frame
    // with a 5-byte address, one data byte and a CRC has 40 + 10 + 8 + 16 = 74 bits, which gives
    // 10 bytes with 6 padding bits.
    std::vector<u8> bytes() const
    {
        std::vector<u8> v((b.size() + 7) / 8, 0);
        for (size_t i = 0; i < b.size(); i++)
            v[i / 8] |= (u8)(b[i] << (7 - i % 8));
        return v;
    }
};

// Added to the finished frame, so neither the whitening nor the CRC covers the extra byte. Longer
// addresses get none, because there the chip's own transmit address already carries the 0x55.
std::vector<u8> with_preamble(int alen, std::vector<u8> frame)
{
    if (alen == 3)
        frame.insert(frame.begin(), 0x55);
    return frame;
}

// Expected chip payload of a plain frame. The address travels inside it, last byte first, followed
// by the data with each byte bit-reversed.
std::vector<u8> xn297_plain(const std::vector<u8> &addr, const std::vector<u8> &data, bool white, bool crc)
{
    int alen = (int)addr.size();
    Bits f;
    for (int i = alen - 1; i >= 0; i--)
        f.put(addr[i], 8);
    for (u8 d : data)
        f.put_lsb_first(d);
    // The end is taken before the CRC is appended, so the CRC covers the whitened address and data
    // but is not whitened itself.
    size_t end = f.b.size();
    if (white)
        f.whiten(0, end, xn_white);
    if (crc)
        f.put(f.crc(0xB5D2, 0, end) ^ (white ? xn_xor_white : xn_xor_plain)[alen - 3 + data.size()], 16);
    return with_preamble(alen, f.bytes());
}

// Expected enhanced frame. It differs from the plain one in the 10-bit field between address and
// data, which is whitened and covered by the CRC too, and in the final XOR, which the caller gives
// instead of a table.
std::vector<u8> xn297_enhanced(const std::vector<u8> &addr, const std::vector<u8> &data, int pid, int no_ack,
                               u16 crc_xor, bool white, bool crc)
{
    int alen = (int)addr.size();
    Bits f;
    for (int i = alen - 1; i >= 0; i--)
        f.put(addr[i], 8);
    f.put((unsigned)data.size(), 7);        // packet control field: length, identifier, no-acknowledge
    f.put((unsigned)pid, 2);
    f.put((unsigned)no_ack, 1);
    for (u8 d : data)
        f.put_lsb_first(d);
    size_t end = f.b.size();
    if (white)
        f.whiten(0, end, xn_white);
    if (crc)
        f.put(f.crc(0xB5D2, 0, end) ^ crc_xor, 16);
    return with_preamble(alen, f.bytes());
}

// Expected HS6200 frame. Here the address goes out unwhitened, its first byte is repeated twice
// after it, and only the payload is whitened. Data must not exceed the 15 bytes of hs_white.
std::vector<u8> hs6200_frame(const std::vector<u8> &addr, const std::vector<u8> &data, int pid, bool crc)
{
    int alen = (int)addr.size();
    Bits a;
    for (int i = alen - 1; i >= 0; i--)
        a.put(addr[i], 8);
    // The address enters the CRC through its start value. The two repeated bytes lie between the
    // address and `start` and are in neither part, so one CRC over the whole frame would give
    // another result.
    u16 init = a.crc(0xFFFF, 0, a.b.size());
    Bits f = a;
    f.put(addr[0], 8);
    f.put(addr[0], 8);
    size_t start = f.b.size();
    f.put((unsigned)data.size(), 6);
    f.put((unsigned)pid & 3, 2);
    f.put(1, 1);                            // no acknowledge
    for (size_t i = 0; i < data.size(); i++)
        f.put(data[i] ^ hs_white[i], 8);
    if (crc)
        f.put(f.crc(init, start, f.b.size()), 16);
    return f.bytes();
}

// Runs the air formats on the emulated nRF24L01. A test sets up the layer, writes a payload and
// compares what the chip was given with the model's frame.
class Xn297 : public RadioTest {
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        NRF24L01_Initialize();
    }
    // Sets the layer up as a protocol does and returns the frame the chip was given to send.
    void setup(const std::vector<u8> &addr, bool white, bool crc)
    {
        // Set before the addresses, because the receive address is whitened at the moment it is
        // written to the chip.
        XN297_SetScrambledMode(white);
        XN297_Configure(crc ? 0x0E : 0x06);     // powered-up transmitter; bit 3 asks for the XN297 CRC
        XN297_SetTXAddr(addr.data(), (u8)addr.size());
        XN297_SetRXAddr(addr.data(), (u8)addr.size());
    }
    // Returns the payload of the one packet sent since the last call. No packet, or more than one,
    // gives an empty vector, which cannot match an expected frame.
    static std::vector<u8> sent()
    {
        std::vector<EmuRadioEvent> p = EMURADIO_TakePackets();
        return p.size() == 1 ? p[0].payload : std::vector<u8>{};
    }
};

// Test data without repeats: the step 37 is odd, so values modulo 256 differ for up to 256 bytes.
// seq(8, 3) runs 3, 40, 77 and wraps at its last byte, 262, to 6.
std::vector<u8> seq(int n, u8 first)
{
    std::vector<u8> v;
    for (int i = 0; i < n; i++)
        v.push_back((u8)(first + 37 * i));
    return v;
}

TEST_F(Xn297, PlainFrames)
{
    const std::vector<u8> zero5(5, 0x00), a5 = {0x12, 0x34, 0x56, 0x78, 0x9A}, a4 = {0xA1, 0xB2, 0xC3, 0xD4},
                          a3 = {0x3C, 0x5A, 0x69};
    // The cases cover both XOR tables up to their last entry. With a CRC the longest one fills the
    // nRF24L01's 32-byte FIFO: 5 address + 25 data + 2 CRC bytes.
    struct { const char *name; std::vector<u8> addr, data; bool white, crc; } cases[] = {
        {"zero address, no payload: XOR entry 2", zero5, {}, true, true},
        {"zero address, one byte", zero5, {0x5A}, true, true},
        {"one byte, plain", a5, {0x01}, false, true},
        {"3-byte address: leading 0x55", a3, {0xF0, 0x0F}, true, true},
        {"4-byte address, no CRC", a4, seq(8, 3), true, false},
        {"longest that fits the FIFO with CRC", a5, seq(25, 1), true, true},
        {"longest, plain", a5, seq(25, 9), false, true},
    };
    for (auto &c : cases) {
        setup(c.addr, c.white, c.crc);
        XN297_WritePayload(c.data.data(), (u8)c.data.size());
        EXPECT_EQ(hex(xn297_plain(c.addr, c.data, c.white, c.crc)), hex(sent())) << c.name;
    }
}

// Checks one frame without the Bits model, using the shared crc16_update instead, so that an error
// in the model cannot confirm itself.
TEST_F(Xn297, ZeroAddressFrameByHand)
{
    // Whitened zero address: the sequence itself; no payload; CRC 0xB5D2 over E3 B1 4B EA 85, then
    // XOR entry 2 (0x9BA7) of the whitened table.
    setup(std::vector<u8>(5, 0), true, true);
    XN297_WritePayload(nullptr, 0);
    std::vector<u8> frame = sent();
    ASSERT_EQ(7u, frame.size());
    EXPECT_EQ("E3B14BEA85", hex(std::vector<u8>(frame.begin(), frame.begin() + 5)));
    u16 crc = 0xB5D2;
    for (int i = 0; i < 5; i++)
        crc = crc16_update(crc, xn_white[i], 8);
    crc ^= 0x9BA7;
    EXPECT_EQ(hex({(u8)(crc >> 8), (u8)crc}), hex(std::vector<u8>(frame.begin() + 5, frame.end())));
}

TEST_F(Xn297, AddressLengthTwoActsAsThree)
{
    // Three bytes although the calls pass length 2: the layer raises it to 3 and reads the third
    // one.
    const u8 addr[3] = {0x01, 0x02, 0x03};
    XN297_SetScrambledMode(1);
    // 23 writes the address width register, which holds the length less 2. 30 writes the transmit
    // address, always five bytes, lowest first. The bytes 0F 71 0C do not depend on addr, because
    // the real address is sent in the payload.
    EXPECT_EQ((std::vector<std::string>{"2301", "300F710C0000"}), bus([&] { XN297_SetTXAddr(addr, 2); }));
    // The receive address: each byte whitened with the sequence read backwards from the length.
    EXPECT_EQ((std::vector<std::string>{"2301", "2A4AB3E00000"}), bus([&] { XN297_SetRXAddr(addr, 2); }));
    const u8 five[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
    // Length 9 is cut to 5. The fixed pattern now starts with 55, the byte that a 3-byte address
    // has to send in its payload instead.
    EXPECT_EQ((std::vector<std::string>{"2303", "30550F710C00"}), bus([&] { XN297_SetTXAddr(five, 9); }));
    // The first byte meets the last sequence byte used: 0x01 ^ 0x85 = 0x84, and so on up to 0x05 ^
    // 0xE3 = 0xE6.
    EXPECT_EQ((std::vector<std::string>{"2303", "2A84E848B5E6"}), bus([&] { XN297_SetRXAddr(five, 5); }));
    EXPECT_EQ((std::vector<std::string>{"2002"}), bus([] { XN297_Configure(0x0E); }));   // chip CRC bits off
    // Goes back to the short address, since the calls above left the layer at five bytes.
    XN297_SetTXAddr(addr, 2);
    XN297_WritePayload(five, 1);
    std::vector<u8> frame = sent();
    ASSERT_EQ(7u, frame.size());                // 0x55, three address bytes, one payload byte, CRC
    EXPECT_EQ(0x55, frame[0]);
}

TEST_F(Xn297, EnhancedFramesAndThePacketIdentifier)
{
    const std::vector<u8> a5 = {0x71, 0x0F, 0x55, 0x21, 0x9C}, a3 = {0x11, 0x22, 0x33};
    struct { const char *name; std::vector<u8> addr, data; int no_ack; u16 crc_xor; bool white, crc; } cases[] = {
        {"one byte, acknowledged", a5, {0xA5}, 0, 0x0000, true, true},
        {"no acknowledge, CRC XOR", a5, seq(4, 7), 1, 0x1234, true, true},
        {"3-byte address, plain", a3, {0x80, 0x01}, 0, 0xBEEF, false, true},
        {"no CRC", a5, seq(6, 2), 1, 0x0000, true, false},
        {"longest that fits the FIFO", a5, seq(22, 5), 0, 0x9BA7, true, true},
    };
    // The layer's packet counter is not restarted by setup, so its first value depends on the
    // frames sent before. The first frame is matched against all four identifiers, and from then
    // on each one is predicted.
    int pid = -1;
    for (auto &c : cases) {
        setup(c.addr, c.white, c.crc);
        XN297_WriteEnhancedPayload(c.data.data(), (u8)c.data.size(), (u8)c.no_ack, c.crc_xor);
        std::vector<u8> frame = sent();
        if (pid < 0)                            // the identifier is shared: find where it stands
            for (int p = 0; p < 4; p++)
                if (xn297_enhanced(c.addr, c.data, p, c.no_ack, c.crc_xor, c.white, c.crc) == frame)
                    pid = p;
        // Still -1 when the first frame matched none of the four, in which case a comparison would
        // say nothing about the identifier.
        ASSERT_GE(pid, 0) << c.name;
        EXPECT_EQ(hex(xn297_enhanced(c.addr, c.data, pid, c.no_ack, c.crc_xor, c.white, c.crc)), hex(frame))
            << c.name;
        // Five cases are enough to see the two-bit counter wrap.
        pid = (pid + 1) % 4;                    // 0, 1, 2, 3, 0 over successive frames
    }
    EXPECT_EQ(0, XN297_WriteEnhancedPayload(nullptr, 0, 0, 0));    // nothing to send
    EXPECT_TRUE(sent().empty());
}

// Sends a frame, feeds it back as a reception and reads it, so writing and reading must agree on
// bit order, whitening and the place of the data. This is done for both frame kinds, with and
// without whitening.
TEST_F(Xn297, RepliesScrambledOnAirReadBack)
{
    const std::vector<u8> addr = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    const std::vector<u8> data = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA};
    for (bool white : {true, false}) {
        // The chip receives the bytes after the address it matched.
        setup(addr, white, true);
        XN297_WritePayload(data.data(), (u8)data.size());
        std::vector<u8> air = sent();
        // Drops the five address bytes. Whitening on reception must therefore start at the sixth
        // sequence byte and not at the first.
        air.erase(air.begin(), air.begin() + 5);
        NRF24L01_SetTxRxMode(RF_MODE_RX);
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_NRF24L01, air.data(), (int)air.size()));
        u8 buf[6];
        // A plain frame carries no length, so the caller has to know it.
        XN297_ReadPayload(buf, 6);
        EXPECT_EQ(hex(data), hex(std::vector<u8>(buf, buf + 6))) << "plain, whitening " << white;

        NRF24L01_SetTxRxMode(RF_MODE_TX);
        XN297_WriteEnhancedPayload(data.data(), (u8)data.size(), 1, 0);
        air = sent();
        air.erase(air.begin(), air.begin() + 5);
        NRF24L01_SetTxRxMode(RF_MODE_RX);
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_NRF24L01, air.data(), (int)air.size()));
        // The length comes from the frame's own 7-bit field. The data starts 10 bits after the
        // address, so each byte has to be put together from two received ones.
        EXPECT_EQ(6, XN297_ReadEnhancedPayload(buf, 6));
        EXPECT_EQ(hex(data), hex(std::vector<u8>(buf, buf + 6))) << "enhanced, whitening " << white;
        // Back to transmitting, because the next round begins by sending again.
        NRF24L01_SetTxRxMode(RF_MODE_TX);
    }
}

// Takes over the chip set-up and sent(). The XN297 setup() is not used, as this format has its own
// configure and address calls.
class Hs6200 : public Xn297 {};

TEST_F(Hs6200, Frames)
{
    const std::vector<u8> a5 = {0x01, 0x23, 0x45, 0x67, 0x89}, a4 = {0xDE, 0xAD, 0xBE, 0x2F};
    // sent_len is the payload length expected on air, which differs from the data given in the
    // last case alone.
    struct { const char *name; std::vector<u8> addr, data; bool crc; size_t sent_len; } cases[] = {
        {"one byte", a5, {0x3C}, true, 1},
        {"no payload", a4, {}, true, 0},
        {"no CRC", a5, seq(5, 1), false, 5},
        {"16 bytes are cut to 15", a4, seq(16, 4), true, 15},
    };
    // As with the XN297 the starting identifier is unknown. The frame without payload is really
    // sent here and uses up an identifier too, which the third case would show if it did not.
    int pid = -1;
    for (auto &c : cases) {
        HS6200_Configure(c.crc ? 0x0E : 0x06);
        HS6200_SetTXAddr(c.addr.data(), (u8)c.addr.size());
        HS6200_WritePayload(c.data.data(), (u8)c.data.size());
        std::vector<u8> frame = sent();
        // The model gets the shortened data, both because its length field must read 15 and
        // because a sixteenth byte would run past hs_white.
        std::vector<u8> data(c.data.begin(), c.data.begin() + c.sent_len);
        if (pid < 0)
            for (int p = 0; p < 4; p++)
                if (hs6200_frame(c.addr, data, p, c.crc) == frame)
                    pid = p;
        ASSERT_GE(pid, 0) << c.name;
        EXPECT_EQ(hex(hs6200_frame(c.addr, data, pid, c.crc)), hex(frame)) << c.name;
        pid = (pid + 1) % 4;
    }
}

// The chip's transmit address is filled with a repeated preamble byte while the real address goes
// into the payload. A last address byte of 0x80 gives 55, and 0x7F gives AA.
TEST_F(Hs6200, PreambleFollowsTheTopBitOfTheLastAddressByte)
{
    const u8 high[5] = {0x00, 0x00, 0x00, 0x00, 0x80}, low[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(std::vector<std::string>{"305555555555"}, bus([&] { HS6200_SetTXAddr(high, 5); }));
    // Taken as three bytes, the last one would be 0xFF and the answer 55, so the AA proves that
    // low[3] was looked at.
    EXPECT_EQ(std::vector<std::string>{"30AAAAAAAAAA"}, bus([&] { HS6200_SetTXAddr(low, 3); }));  // 3 counts as 4
    EXPECT_EQ(std::vector<std::string>{"2002"}, bus([] { HS6200_Configure(0x0E); }));
}

} // namespace
