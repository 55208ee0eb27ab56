// Test-side views of the math value types: components as arrays for the fuzzy compare, printing,
// and bit-exact comparison where two ways of computing must agree exactly.
#pragma once

#include "math3d/Quaternion.h"
#include "support/FloatCompare.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>

inline std::array<float, 3> Components(const D3DVECTOR& v) {
    return {v.x, v.y, v.z};
}

inline std::array<float, 4> Components(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}

inline std::array<float, 16> Components(const D3DMATRIX& m) {
    return {m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24,
            m._31, m._32, m._33, m._34, m._41, m._42, m._43, m._44};
}

// Fuzzy compare of whole values, 1e-5 unless the case says otherwise.
template <typename Value>
::testing::AssertionResult AreNear(const Value& actual, const Value& expected,
                                   double tolerance = felvaro::test::DefaultTolerance) {
    const auto actualComponents = Components(actual);
    const auto expectedComponents = Components(expected);
    return felvaro::test::AreNear(actualComponents, expectedComponents, tolerance);
}

// Exact agreement, bit for bit (distinguishes -0 from 0 and compares NaNs by pattern).
template <typename Value>::testing::AssertionResult HaveSameBits(const Value& actual, const Value& expected) {
    if (std::memcmp(&actual, &expected, sizeof(Value)) == 0) {
        return ::testing::AssertionSuccess();
    }
    const auto actualComponents = Components(actual);
    const auto expectedComponents = Components(expected);
    return ::testing::AssertionFailure()
           << "bits differ:\n  actual   " << felvaro::test::FormatFloats(actualComponents) << "\n  expected "
           << felvaro::test::FormatFloats(expectedComponents);
}

inline std::ostream& operator<<(std::ostream& out, const D3DVECTOR& v) {
    return out << felvaro::test::FormatFloats(Components(v));
}

inline std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
    return out << felvaro::test::FormatFloats(Components(q));
}
