// Fixed-width integer names and small helpers shared by every module of the firmware.
#pragma once
#include <stdint.h>
#include <stddef.h>

typedef uint8_t u8;
typedef int8_t s8;
typedef uint16_t u16;
typedef int16_t s16;
typedef uint32_t u32;
typedef int32_t s32;
typedef uint64_t u64;
typedef int64_t s64;

// Channel scale: +-10000 is +-100 %.
#define CHAN_MAX_VALUE 10000
#define CHAN_MIN_VALUE -10000
#define CHAN_MULTIPLIER 100

#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
