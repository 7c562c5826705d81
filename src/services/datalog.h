// Data logger: while the model's enable switch is on, appends the selected values at the model's rate
// to "datalog.bin", a file of fixed size prepared in advance.
//
// File layout (little-endian, packed): a 14-byte header (0x03, 0x7E, the rate, the 11 bytes of the
// selection) before the first record after any change of the settings; then records of one byte
// 0xFF followed by the selected values in increasing number, each in its stored size. A byte 0x00
// where a header or record would start ends the data; the rest of the file is zeros.
#pragma once
#include "common.h"

#define DATALOG_FILE "datalog.bin"
#define DATALOG_HEADER_SIZE 14
// Loggable value numbers: bit n of Model.datalog_source selects value n.
enum {
    DLOG_TIMER1 = 0,        // timers 1..4: 0..3, whole seconds, 16-bit
    DLOG_TELEMETRY = 4,     // telemetry ids 1..28: 4..31, 16-bit
    DLOG_INPUTS = 32,       // sources 1..48: 32..79, percent, signed 8-bit
    DLOG_GPSLOC = 80,       // latitude then longitude, 2 x 32-bit
    DLOG_GPSALT,            // 32-bit
    DLOG_GPSSPEED,          // 32-bit
    DLOG_GPSTIME,           // 32-bit, packed
    DLOG_LAST,
};
#define DLOG_RATE_COUNT 5

void DATALOG_Init(void);                // opens the file and finds the end of its data; no file: logging off
void DATALOG_Update(void);              // records a sample when due (every 100 ms); nothing when it would not fit
void DATALOG_UpdateState(void);         // the settings changed: a new header, the next record in 4 s
void DATALOG_Reset(void);               // zeroes the whole file (its size stays) and starts again at its start
unsigned DATALOG_Remaining(void);       // returns the bytes left in the file; 0 without a file
// Returns the bytes one record's values take for selection bits src (11 bytes; NULL: all values).
unsigned DATALOG_GetSize(const u8 *src);
void DATALOG_ApplyMask(unsigned idx, unsigned set); // selects (set != 0) or drops value idx; ignores idx > 83
const char *DATALOG_Source(char *str, unsigned idx);    // name of loggable value 0..83; "" beyond
const char *DATALOG_RateString(unsigned rate);  // "1 sec" ... "60 sec" for rates 0..4; "" for others
