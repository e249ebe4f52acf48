// Fixed-point vector arithmetic without floating point: Q14 values (16384 = 1.0) and 16-bit
// angles (65536 = a full turn, counted from the positive x axis toward the positive y axis),
// computed by rotations from a table (CORDIC style).
#pragma once

#include "tools/Types.h"

struct FixVector
{
    LONG x = 0;
    LONG y = 0;
};

// Q14 product; the second operand is pre-rounded to 16.
LONG FixMul(LONG a, LONG b);
// v rotated and scaled by u.
FixVector FixComplexMul(const FixVector& v, const FixVector& u);
USHORT FixIntSqrt(ULONG n);
// The Q14 unit vector (cos, sin) of the angle.
FixVector FixRotate(USHORT angle);
// The angle of a Q14 unit vector.
USHORT FixVectorAngle(LONG x, LONG y);
// The angle of any vector; 0 for (0, 0).
USHORT FixAngle(SHORT x, SHORT y);
// Length in Q14 (the integer length x 16384) and angle.
void FixCartesianToPolar(SHORT x, SHORT y, LONG& length, USHORT& angle);
void FixPolarToCartesian(LONG length, USHORT angle, SHORT& x, SHORT& y);

// Table entry i: cos and sin of the angle 2^i in Q14.
FixVector FixRotationEntry(int i);
