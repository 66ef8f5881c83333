#pragma once

// The program's one rounding rule, kept here so Money can use it; modules
// call it as core::RoundOff.
namespace base {

// Rounds `x` to a whole number, halves away from zero, after snapping it to
// seven decimal places (so a value up to 0.00000005 below a half, the noise
// of earlier floating-point arithmetic, counts as the half). Works in 80-bit
// long double. When the snap cannot be computed (the value times 10^7 does
// not fit a 64-bit integer, or is not finite) the value is rounded unsnapped;
// when the value itself does not fit a 64-bit integer, throws
// std::overflow_error("Invalid floating point operation").
long double roundOff(long double x);

} // namespace base
