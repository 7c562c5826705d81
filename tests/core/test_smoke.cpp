/*
 * Checks Crc over three bytes against the standard CRC-32 of "abc".
 */
#include "support/fixture.h"
#include "misc.h"

TEST(Smoke, CrcOfAbc)
{
    EXPECT_EQ(0x352441C2u, Crc("abc", 3));
}
