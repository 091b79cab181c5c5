#pragma once

// A single-precision number read back as the decimal it was written as:
// 12.3 stored in a FLOAT column is the float nearest to 12.3, which as a
// double is 12.300000190734863; the shortest decimal that gives the same
// float is 12.3 again.
double DecimalOfSingle(float value);
