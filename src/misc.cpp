// Shared utilities: CRC-32, UTF-8, strings, the shift-register generator, file tests, button waits.
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <limits.h>
#include "misc.h"
#include "target.h"

// Small helpers for checksums, text, random numbers, files and blocking waits. tempstring and
// rand_seed are shared by the whole program, so a later use overwrites what an earlier one left.
// The waits poll the hardware themselves instead of returning to the main loop, so they also have
// to watch the power switch.
char tempstring[TEMPSTRING_SIZE];
u32 rand_seed = 0xB2C54A2F;

#define ENTER_BUTTON_BIT 0x1000

u32 Crc(const void *buffer, u32 size)
{
    const u8 *p = (const u8 *)buffer;
    u32 crc = 0xFFFFFFFF;
    while (size--) {
        crc ^= *p++;
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

const char *utf8_to_u32(const char *str, u32 *ch)
{
    const u8 *s = (const u8 *)str;
    u8 b0 = s[0];
    int extra;
    u32 cp;
    if (b0 < 0x80) {
        *ch = b0;
        // The terminator also lands here: it yields code 0 and a pointer past the end, so a caller
        // must stop on 0.
        return str + 1;
    }
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; }
    else if ((b0 & 0xFC) == 0xF8) { extra = 4; cp = b0 & 0x03; }
    else if ((b0 & 0xFE) == 0xFC) { extra = 5; cp = b0 & 0x01; }
    else return NULL;
    for (int i = 1; i <= extra; i++) {
        // A terminator inside a sequence ends the text rather than running past it.
        if (s[i] == 0)
            return NULL;
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    *ch = cp;
    return str + 1 + extra;
}

size_t strlcpy(char *dst, const char *src, size_t size)
{
    size_t len = strlen(src);
    if (size) {
        size_t n = len < size - 1 ? len : size - 1;
        memcpy(dst, src, n);
        // With size 4, "abcdef" becomes "abc" and 6 is returned; a result of size or more means
        // the text was cut.
        dst[n] = 0;
    }
    return len;
}

void tempstring_cpy(const char *src)
{
    strlcpy(tempstring, src, sizeof(tempstring));
}

int exact_atoi(const char *str)
{
    char *end;
    long long v = strtoll(str, &end, 10);
    if (end == str || *end)
        return 0;
    // Values beyond the 32-bit range saturate, as the device's 32-bit conversion does.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

u32 update_lfsr(u32 lfsr, u8 b)
{
    for (int i = 0; i < 8; i++) {
        u32 bit = (b >> i) & 1;
        // The complement covers the whole word, so a 0 bit flips all 32 bits and a 1 bit all but
        // the top: state 0 becomes 0xFFFFFFFF or 0x7FFFFFFF.
        lfsr = (lfsr >> 1) ^ ((lfsr & 1) ? LFSR_FEEDBACK : 0) ^ ~(bit << LFSR_INTAP);
    }
    return lfsr;
}

u32 rand32_r(u32 *seed, u8 update)
{
    u32 *s = seed ? seed : &rand_seed;
    *s = update_lfsr(*s, update);
    return *s;
}

u32 rand32(void)
{
    return rand32_r(NULL, 0);
}

int fexists(const char *file)
{
    FILE *fh = fopen(file, "r");
    if (!fh)
        return 0;
    fclose(fh);
    return 1;
}

static void wait_enter(int held)
{
    for (;;) {
        // This loop holds up EventLoop, which otherwise resets the watchdog.
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch())
            PWR_Shutdown();
        // Reduced to 0 or 1 first, because the raw bit 0x1000 would never equal held.
        if (((ScanButtons() & ENTER_BUTTON_BIT) != 0) == held)
            return;
        CLOCK_Spin();
    }
}

void wait_press(void) { wait_enter(1); }
void wait_release(void) { wait_enter(0); }

void USB_Connect(void)
{
    USB_Enable(1, 1);
    for (;;) {
        if (PWR_CheckPowerSwitch())
            PWR_Shutdown();
        PWR_Sleep();
    }
}
