// The two length tolerances shared by vector normalisation and quaternion inversion.
#pragma once

#include <bit>
#include <cstdint>

// A squared length L counts as unit length when -UnitLengthBand <= L - 1 <= UnitLengthBand.
// The value is the float nearest 1e-5 (9.99999975e-6).
inline constexpr float UnitLengthBand = std::bit_cast<float>(std::uint32_t{0x3727C5ACu});

// A squared length that is not strictly greater than this (9.99999944e-11, one unit in the last
// place below the float nearest 1e-10) counts as zero; so does one that is not a number.
inline constexpr float NearZeroLengthSq = std::bit_cast<float>(std::uint32_t{0x2EDBE6FEu});

// Both tests take the squared length at working precision (double).
constexpr bool IsUnitLengthSq(double lengthSq) {
    const double excess = lengthSq - 1.0;
    return -double{UnitLengthBand} <= excess && excess <= double{UnitLengthBand};
}

// False for a not-a-number length, so such a length counts as zero.
constexpr bool IsAboveNearZero(double lengthSq) {
    return lengthSq > double{NearZeroLengthSq};
}

// A matrix counts as singular when |det| is not strictly greater than this fraction (2^-20, about
// 9.5e-7) of Hadamard's bound, the product of the lengths of its four rows: a scale-free measure, so a
// matrix that merely scales everything by 1e-3 still inverts, while one whose rows are parallel to
// float precision does not. A determinant that is not a number counts as singular too.
inline constexpr double SingularDeterminantRatio = 0x1p-20;
