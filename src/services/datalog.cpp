// Data logger writing "datalog.bin" (layout in datalog.h).
//
// The file keeps its size: the logger only overwrites it from the end of its data, and a record
// that would not fit is not written. The data found at start-up is trusted only as far as it reads
// as headers and records that fit the file; logging continues from the first thing that does not,
// so a damaged file is overwritten from there instead of growing.
#include <stdio.h>
#include <string.h>
#include "services/datalog.h"
#include "services/telemetry.h"
#include "services/timer.h"
#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "target.h"
#include "misc.h"

#define SELECTION_BYTES ((NUM_DATALOG_SOURCES + 7) / 8)
#define MAX_RECORD (1 + 4 * 2 + 28 * 2 + 48 + 8 + 3 * 4)

static FILE *fh;                // the open log, NULL when logging is off
static long dlog_size;          // file size
static u32 next_update;         // clock time of the next record
static u8 need_header_update;   // a header is due before the next record
static unsigned data_size;      // record size without its leading byte
static u8 header_rate;          // the settings the last header written describes
static u8 header_source[SELECTION_BYTES];

static const u16 rate_ms[DLOG_RATE_COUNT] = {1000, 5000, 10000, 30000, 60000};
static const char rate_names[DLOG_RATE_COUNT][7] = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec"};

// Whether the clock time now has reached when, modulo 2^32.
static int reached(u32 now, u32 when) { return (s32)(now - when) >= 0; }

static unsigned value_size(unsigned idx)
{
    if (idx < DLOG_INPUTS)
        return 2;
    if (idx < DLOG_GPSLOC)
        return 1;
    return idx == DLOG_GPSLOC ? 8 : 4;
}

static int selected(const u8 *src, unsigned idx) { return (src[idx / 8] >> (idx % 8)) & 1; }

unsigned DATALOG_GetSize(const u8 *src)
{
    unsigned size = 0;
    for (unsigned i = 0; i < NUM_DATALOG_SOURCES; i++)
        if (!src || selected(src, i))
            size += value_size(i);
    return size;
}

// Offset of the end of the data: past every header and record that fits the file.
static long find_end(void)
{
    long pos = 0;
    unsigned record = 1;
    u8 buf[DATALOG_HEADER_SIZE];
    while (pos < dlog_size) {
        if (fseek(fh, pos, SEEK_SET) != 0)
            break;
        size_t n = fread(buf, 1, sizeof(buf), fh);
        if (n == 0 || buf[0] == 0x00)
            break;
        if (buf[0] == 0xFF) {
            if (pos + (long)record > dlog_size)
                break;
            pos += record;
            continue;
        }
        if (n < sizeof(buf) || buf[0] != 0x03 || buf[1] != 0x7E)
            break;
        pos += DATALOG_HEADER_SIZE;
        record = 1 + DATALOG_GetSize(buf + 3);
    }
    return pos;
}

void DATALOG_Init(void)
{
    if (fh)
        fclose(fh);
    dlog_size = 0;
    fh = fopen(DATALOG_FILE, "r+b");
    if (!fh)
        return;
    setvbuf(fh, NULL, _IONBF, 0);
    if (fseek(fh, 0, SEEK_END) != 0 || (dlog_size = ftell(fh)) < 0) {
        fclose(fh);
        fh = NULL;
        dlog_size = 0;
        return;
    }
    long end = find_end();
    if (fseek(fh, end, SEEK_SET) != 0) {
        fclose(fh);
        fh = NULL;
        dlog_size = 0;
        return;
    }
    data_size = DATALOG_GetSize(Model.datalog_source);
    next_update = CLOCK_getms();
    need_header_update = 1;
}

void DATALOG_UpdateState(void)
{
    next_update = CLOCK_getms() + 4000;
    data_size = DATALOG_GetSize(Model.datalog_source);
    need_header_update = 1;
}

void DATALOG_Reset(void)
{
    if (fh)
        fempty(fh);
    DATALOG_UpdateState();
}

unsigned DATALOG_Remaining(void)
{
    if (!fh)
        return 0;
    long pos = ftell(fh);
    return pos < 0 || pos >= dlog_size ? 0 : (unsigned)(dlog_size - pos);
}

static u8 *put16(u8 *p, s32 v)
{
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
    return p + 2;
}

static u8 *put32(u8 *p, s32 v)
{
    u32 u = (u32)v;
    for (int i = 0; i < 4; i++)
        p[i] = (u8)(u >> (8 * i));
    return p + 4;
}

// Appends the record's values to p; returns the end.
static u8 *put_values(u8 *p)
{
    for (unsigned i = 0; i < NUM_DATALOG_SOURCES; i++) {
        if (!selected(Model.datalog_source, i))
            continue;
        if (i < DLOG_TELEMETRY) {
            p = put16(p, TIMER_GetValue(i) / 1000);
        } else if (i < DLOG_INPUTS) {
            p = put16(p, TELEMETRY_GetValue(i - DLOG_TELEMETRY + 1));
        } else if (i < DLOG_GPSLOC) {
            s32 v = MIXER_GetSourceVal(i - DLOG_INPUTS + 1, APPLY_SAFETY | APPLY_SCALAR) / CHAN_MULTIPLIER;
            *p++ = (u8)(s8)(v > 127 ? 127 : v < -128 ? -128 : v);
        } else if (i == DLOG_GPSLOC) {
            p = put32(p, Telemetry.gps.latitude);
            p = put32(p, Telemetry.gps.longitude);
        } else {
            p = put32(p, TELEMETRY_GetValue(TELEMID_GPS_ALT + (i - DLOG_GPSALT)));
        }
    }
    return p;
}

void DATALOG_Update(void)
{
    if (!fh || !MIXER_SourceAsBoolean(Model.datalog_enable))
        return;
    // Settings changed without DATALOG_UpdateState (another model loaded) still get their header,
    // so that no record is read with the size of another selection.
    if (!need_header_update && (Model.datalog_rate != header_rate ||
                                memcmp(Model.datalog_source, header_source, SELECTION_BYTES) != 0)) {
        need_header_update = 1;
    }
    data_size = DATALOG_GetSize(Model.datalog_source);
    unsigned need = 1 + data_size + (need_header_update ? DATALOG_HEADER_SIZE : 0);
    if (DATALOG_Remaining() < need)
        return;
    u32 now = CLOCK_getms();
    if (!reached(now, next_update))
        return;
    u8 buf[DATALOG_HEADER_SIZE + MAX_RECORD];
    u8 *p = buf;
    if (need_header_update) {
        *p++ = 0x03;
        *p++ = 0x7E;
        *p++ = Model.datalog_rate;
        memcpy(p, Model.datalog_source, SELECTION_BYTES);
        p += SELECTION_BYTES;
        header_rate = Model.datalog_rate;
        memcpy(header_source, Model.datalog_source, SELECTION_BYTES);
        need_header_update = 0;
    }
    next_update = now + (Model.datalog_rate < DLOG_RATE_COUNT ? rate_ms[Model.datalog_rate] : rate_ms[0]);
    *p++ = 0xFF;
    p = put_values(p);
    fwrite(buf, 1, (size_t)(p - buf), fh);
}

void DATALOG_ApplyMask(unsigned idx, unsigned set)
{
    if (idx >= NUM_DATALOG_SOURCES)
        return;
    if (set)
        Model.datalog_source[idx / 8] |= (u8)(1 << (idx % 8));
    else
        Model.datalog_source[idx / 8] &= (u8)~(1 << (idx % 8));
}

const char *DATALOG_Source(char *str, unsigned idx)
{
    static const char gps[][11] = {"GPS Coords", "GPS Alt.", "GPS Speed", "GPS Time"};
    if (idx < DLOG_TELEMETRY)
        return TIMER_Name(str, idx);
    if (idx < DLOG_INPUTS)
        return TELEMETRY_Name(str, idx - DLOG_TELEMETRY + 1);
    if (idx < DLOG_GPSLOC)
        return INPUT_SourceName(str, idx - DLOG_INPUTS + 1);
    if (idx < DLOG_LAST)
        tfp_sprintf(str, "%s", gps[idx - DLOG_GPSLOC]);
    else
        str[0] = '\0';
    return str;
}

const char *DATALOG_RateString(unsigned rate)
{
    return rate < DLOG_RATE_COUNT ? rate_names[rate] : "";
}
