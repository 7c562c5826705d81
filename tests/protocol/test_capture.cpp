// kestrelix-run's radio commands and the capture file, on the headless board.
#include <stdio.h>
#include <stdlib.h>
#include <fstream>
#include <sstream>
#include "support/fixture.h"
#include "protocol/support/radio.h"
#include "emu/headless/headless.h"
#include "protocol/spi/cc2500.h"

namespace {

struct Result {
    int status;
    std::string out, err;
};

Result run(const std::string &top, const std::string &script)
{
    char *obuf = nullptr, *ebuf = nullptr;
    size_t olen = 0, elen = 0;
    FILE *out = open_memstream(&obuf, &olen);
    FILE *err = open_memstream(&ebuf, &elen);
    Result r;
    r.status = HEADLESS_Run(script.c_str(), top.c_str(), out, err);
    fclose(out);
    fclose(err);
    r.out = obuf ? obuf : "";
    r.err = ebuf ? ebuf : "";
    free(obuf);
    free(ebuf);
    return r;
}

TEST(RadioCommands, RejectMalformedLines)
{
    TempRoot root;
    struct { const char *script; const char *msg; } cases[] = {
        {"capture\n", "line 1: usage: capture FILE"},
        {"receive\n", "line 1: usage: receive CYRF6936|A7105|CC2500|NRF24L01 HEX..."},
        {"receive SX1276 00\n", "line 1: usage: receive"},
        {"receive A7105 0G\n", "line 1: bad hex bytes"},
        {"receive A7105 123\n", "line 1: bad hex bytes"},
        {"receive CYRF6936 00112233445566778899AABBCCDDEEFF 00\n", "line 1: CYRF6936 takes at most 16 bytes"},
        {"print packet\n", "line 1: usage: print"},
    };
    for (auto &c : cases) {
        Result r = run(root.top(), c.script);
        EXPECT_EQ(1, r.status) << c.script;
        EXPECT_NE(std::string::npos, r.err.find(c.msg)) << c.script << " gave: " << r.err;
    }
}

TEST(RadioCommands, ReceiveFeedsTheChipAndCaptureAppendsTransfers)
{
    TempRoot root;
    {
        std::ofstream old(root.root() + "/cap.txt");
        old << "kept\n";
    }
    Result r = run(root.top(), "capture cap.txt\nreceive cc2500 02 AB CD\nwait 5\nprint packets\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.out);                               // nothing was sent
    // The packet waits on the air for the next reception.
    HEADLESS_SetTime(3);
    CC2500_Strobe(CC2500_SRX);
    EXPECT_EQ(5, CC2500_ReadReg(CC2500_3B_RXBYTES | CC2500_READ_BURST));
    const u8 data[2] = {0x01, 0x02};
    CC2500_WriteData(data, 2);
    EMURADIO_FlushCapture();
    std::ifstream f(root.root() + "/cap.txt");
    std::stringstream text;
    text << f.rdbuf();
    // The status byte: state in bits 4-6 (idle again once the packet came in), then the free bytes of
    // the transmit FIFO (at most 15) for writes and strobes, the bytes of the receive FIFO for reads.
    EXPECT_EQ("kept\n"
              "3000 2 34 0F\n"
              "3000 2 FB00 0505\n"
              "3000 2 3B 0F\n"
              "3000 2 7F0102 0F0F0F\n"
              "3000 2 35 0F\n",
              text.str());
    char *obuf = nullptr;
    size_t olen = 0;
    FILE *out = open_memstream(&obuf, &olen);
    std::string why;
    EXPECT_EQ(1, EMURADIO_RunCommand({"print", "packets"}, ".", out, &why));
    fclose(out);
    EXPECT_EQ("3000 CC2500 ch=0 pwr=198 len=2 0102\n", std::string(obuf));
    free(obuf);
    EMURADIO_Reset();
}

} // namespace
