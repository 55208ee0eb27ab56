// Fuzzy comparison of floating-point results for tests, with both values printed on failure.
//
//   EXPECT_TRUE(IsNear(view._43, 24.0f));                  // |actual - expected| <= 1e-5
//   EXPECT_TRUE(IsNear(scale, 50000.0f, 0.01));            // a tolerance of the case's own
//   EXPECT_TRUE(AreNear(actualRow, expectedRow));          // element by element
//
// The tolerance is absolute: results of single-precision work are compared with values known to
// about six significant digits near unit magnitude. Values far from 1 need a tolerance of their own.
// A not-a-number is near nothing, not even another not-a-number (test for NaN with std::isnan);
// an infinity is near only the same infinity. Where exactness is the contract (pixels, depth codes,
// bit patterns) compare with == instead.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iomanip>
#include <limits>
#include <span>
#include <sstream>
#include <string>

namespace felvaro::test {

inline constexpr double DefaultTolerance = 1e-5;

inline bool IsFuzzyEqual(double actual, double expected, double tolerance = DefaultTolerance) {
    if (std::isinf(actual) || std::isinf(expected)) {
        return actual == expected;
    }
    return std::fabs(actual - expected) <= tolerance; // false when either is NaN
}

// Enough digits to tell neighbouring floats apart; also for tests that print values of their own.
inline std::string FormatFloat(double value) {
    std::ostringstream text;
    text << std::setprecision(std::numeric_limits<float>::max_digits10) << value;
    return text.str();
}

inline std::string FormatFloats(std::span<const float> values) {
    std::string text = "(";
    for (std::size_t index = 0; index < values.size(); ++index) {
        text += (index == 0 ? "" : ", ") + FormatFloat(values[index]);
    }
    return text + ")";
}

inline ::testing::AssertionResult IsNear(double actual, double expected,
                                         double tolerance = DefaultTolerance) {
    if (IsFuzzyEqual(actual, expected, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "actual " << FormatFloat(actual) << ", expected " << FormatFloat(expected) << ", difference "
           << FormatFloat(actual - expected) << ", tolerance " << FormatFloat(tolerance);
}

// Element by element over two sequences of the same length. A failure names every element that
// differs and prints both sequences in full.
inline ::testing::AssertionResult AreNear(std::span<const float> actual, std::span<const float> expected,
                                          double tolerance = DefaultTolerance) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " values, expected " << expected.size() << ": actual "
               << FormatFloats(actual) << ", expected " << FormatFloats(expected);
    }
    std::string differing;
    for (std::size_t index = 0; index < actual.size(); ++index) {
        if (!IsFuzzyEqual(actual[index], expected[index], tolerance)) {
            differing += (differing.empty() ? "" : ", ") + std::to_string(index);
        }
    }
    if (differing.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "elements [" << differing << "] differ by more than " << FormatFloat(tolerance)
           << ":\n  actual   " << FormatFloats(actual) << "\n  expected " << FormatFloats(expected);
}

} // namespace felvaro::test
