// Shared utilities: the formatter's front ends, CRC-32, UTF-8, strings, the shift-register generator,
// file tests and the blocking button waits.
#pragma once
#include <stdarg.h>
#include <stdio.h>
#include "common.h"

#define TEMPSTRING_SIZE 400
extern char tempstring[TEMPSTRING_SIZE];    // shared scratch text for labels
extern u32 rand_seed;                       // state of the default generator, starts at 0xB2C54A2F

#define LFSR_FEEDBACK 0x80200003u
#define LFSR_INTAP 31

typedef void (*putcf)(void *ctx, char c);
// Formats into sink putf; limit 0 means no limit, else at most limit-1 characters are delivered.
void tfp_format(void *putp, putcf putf, int limit, const char *fmt, va_list va);
int tfp_sprintf(char *s, const char *fmt, ...);             // formats into s; returns characters written
int tfp_snprintf(char *s, int size, const char *fmt, ...);  // formats at most size-1 chars; returns written
int tfp_fprintf(FILE *fh, const char *fmt, ...);            // formats into a file; returns characters written
int tfp_printf(const char *fmt, ...);                       // formats to the console, which discards them

u32 Crc(const void *buffer, u32 size);                      // returns CRC-32 (zlib/IEEE 802.3) of the bytes
const char *utf8_to_u32(const char *str, u32 *ch);          // decodes one code point; next char or NULL
size_t strlcpy(char *dst, const char *src, size_t size);    // bounded copy; returns strlen(src)
void tempstring_cpy(const char *src);                       // copies src into tempstring
int exact_atoi(const char *str);                            // decimal integer, or 0 if anything trails it
u32 update_lfsr(u32 state, u8 byte);                        // shifts the byte's 8 bits into the state
u32 rand32_r(u32 *seed, u8 update);                         // updates *seed (or rand_seed if NULL); returns it
u32 rand32(void);                                           // returns the next value of rand_seed
int fexists(const char *file);                              // 1 if the file can be opened for reading
void wait_press(void);                                      // waits until Enter is held (powers off on request)
void wait_release(void);                                    // waits until Enter is released
void USB_Connect(void);                                     // USB mode: waits for power-off; never returns
