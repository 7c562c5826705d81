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
