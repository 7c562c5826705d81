// Curves: the shaping every mixer applies to its input, on the channel scale (+-10000 = +-100 %).
#pragma once
#include "common.h"
#include "config/model.h"

// Shapes value through the curve; returns the result on the channel scale (unclamped, within
// +-12800). Every type but "1-to-1" first clamps value to +-10000; an unknown type returns 0.
s32 CURVE_Evaluate(s32 value, const struct Curve *curve);
// Returns the display name of the curve's type; only the expo name is formatted into buf (at least
// 12 bytes), the others are constant texts; an unknown type gives "Unknown".
const char *CURVE_GetName(char *buf, const struct Curve *curve);
// Returns how many of the curve's points its type uses (0 for an unknown type).
u8 CURVE_NumPoints(const struct Curve *curve);
