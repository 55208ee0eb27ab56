#include "diag/HResultName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view s_unknown = "Unknown";

HRESULT AsHResult(std::uint32_t bits) {
    return static_cast<HRESULT>(bits);
}

std::string Hex(std::uint32_t bits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", bits);
    return text;
}

struct LookupCase {
    const char* label;
    std::uint32_t code;
    const char* expectedName;
};

const LookupCase s_lookupCases[] = {
    {"Zero", 0x00000000, "S_OK"},
    {"One", 0x00000001, "S_FALSE"},
    {"Win32GapSeven", 0x00000007, "Unknown"},
    {"Win32GapTwelve", 0x0000000C, "Unknown"},
    {"Win32GapThirteen", 0x0000000D, "Unknown"},
    {"DeviceLost", 0x88760868, "D3DERR_DEVICELOST"},
    {"DeviceNotReset", 0x88760869, "D3DERR_DEVICENOTRESET"},
    {"InvalidDevice", 0x8876086B, "D3DERR_INVALIDDEVICE"},
    {"InvalidCall", 0x8876086C, "D3DERR_INVALIDCALL"},
    {"Direct3DGapAfterFactorValue", 0x88760820, "Unknown"},
    {"Direct3DGapAfterTextureFilter", 0x88760823, "Unknown"},
    {"Direct3DGapBeforeNotFound", 0x88760865, "Unknown"},
    {"GenericFail", 0x80004005, "E_FAIL"},
    {"GenericOutOfMemory", 0x8007000E, "E_OUTOFMEMORY"},
    {"BareFileNotFound", 0x00000002, "ERROR_FILE_NOT_FOUND"},
    {"Win32FileNotFoundAsResult", 0x80070002, "DIERR_NOTFOUND"},
    {"BareAccessDenied", 0x00000005, "ERROR_ACCESS_DENIED"},
    {"Win32AccessDeniedAsResult", 0x80070005, "E_ACCESSDENIED"},
    {"BareOutOfMemory", 0x0000000E, "ERROR_OUTOFMEMORY"},
    {"DriverFirst", 0x80040300, "DIERR_DRIVERFIRST"},
    {"DriverFirstPlusThree", 0x80040303, "DIERR_DRIVERFIRST+3"},
    {"DriverFirstPlusFive", 0x80040305, "DIERR_DRIVERFIRST+5"},
    {"DriverRangeUnnamed", 0x80040306, "Unknown"},
    {"DriverLast", 0x800403FF, "DIERR_DRIVERLAST"},
    {"SoundCodeInsideMusicBlock", 0x88781161, "DSERR_OBJECTNOTFOUND"},
    {"Direct3DOutsideMainBlock", 0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"},
    {"MusicSuccessRequeue", 0x08781200, "DMUS_S_REQUEUE"},
    {"MusicErrorSameLowBits", 0x88781200, "DMUS_E_INVALIDFILE"},
    {"Win32CodeOneAsResult", 0x80070001, "Unknown"},
    {"LargestPositive", 0x7FFFFFFF, "Unknown"},
    {"SmallestNegative", 0x80000000, "Unknown"},
    {"AllBitsSet", 0xFFFFFFFF, "Unknown"},
    {"DeviceLostWithoutSeverityBit", 0x08760868, "Unknown"},
    {"FacilityBitsOfDeviceLostMissing", 0x80000868, "Unknown"},
};

void PrintTo(const LookupCase& lookupCase, std::ostream* out) {
    *out << lookupCase.label << " " << Hex(lookupCase.code) << " -> " << lookupCase.expectedName;
}

class HResultNameLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(HResultNameLookup, AnswersExpectedName) {
    const LookupCase& lookupCase = GetParam();
    const char* name = HResultName(AsHResult(lookupCase.code));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, lookupCase.expectedName) << Hex(lookupCase.code);
}

INSTANTIATE_TEST_SUITE_P(Codes, HResultNameLookup, testing::ValuesIn(s_lookupCases),
                         [](const testing::TestParamInfo<LookupCase>& info) { return info.param.label; });

struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// The families of the table: each name prefix, how many rows carry it and the code ranges they lie in.
struct Family {
    std::vector<std::string_view> prefixes;
    std::size_t rowCount;
    std::vector<CodeRange> ranges;
};

const std::vector<Family>& Families() {
    static const std::vector<Family> s_families = {
        {{"S_"}, 2, {{0x00000000, 0x00000001}}},
        {{"ERROR_"}, 10, {{0x00000002, 0x0000000E}}},
        {{"DV_"}, 3, {{0x00150005, 0x00150010}}},
        {{"DS_"}, 2, {{0x0878000A, 0x08780014}}},
        {{"DMUS_S_"}, 12, {{0x08781091, 0x08781216}}},
        {{"E_"}, 11, {{0x8000000A, 0x80070057}}},
        {{"CLASS_E_", "REGDB_E_", "CO_E_"}, 4, {{0x80040110, 0x800401F1}}},
        {{"DIERR_"}, 32, {{0x80040200, 0x80040402}, {0x80070002, 0x800704DF}}},
        {{"DVERR_"}, 44, {{0x8015001E, 0x80150190}}},
        {{"DPNERR_"}, 62, {{0x80158030, 0x80158650}}},
        {{"D3DERR_"}, 21, {{0x8876017C, 0x8876017C}, {0x88760818, 0x8876086D}}},
        {{"DXFILEERR_"}, 27, {{0x88760352, 0x8876036C}}},
        {{"DSERR_"}, 15, {{0x8878000A, 0x887800D2}, {0x88781161, 0x88781161}}},
        {{"DMUS_E_"}, 105, {{0x88781101, 0x8878122F}}},
    };
    return s_families;
}

bool HasPrefix(const Family& family, std::string_view name) {
    return std::any_of(family.prefixes.begin(), family.prefixes.end(),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

bool InRanges(const Family& family, std::uint32_t code) {
    return std::any_of(family.ranges.begin(), family.ranges.end(),
                       [code](const CodeRange& range) { return range.first <= code && code <= range.last; });
}

std::set<std::uint32_t> TableCodes() {
    std::set<std::uint32_t> codes;
    for (const HResultRow& row : HResultTable()) {
        codes.insert(row.code);
    }
    return codes;
}

TEST(HResultTable, HasExactly350Rows) {
    EXPECT_EQ(HResultTable().size(), 350u);
}

TEST(HResultTable, CodesStrictlyAscending) {
    const auto rows = HResultTable();
    for (std::size_t index = 1; index < rows.size(); ++index) {
        EXPECT_LT(rows[index - 1].code, rows[index].code)
            << "row " << index << ": " << Hex(rows[index - 1].code) << " then " << Hex(rows[index].code);
    }
}

TEST(HResultTable, NamesUniqueAndSpelledAsConstants) {
    std::set<std::string_view> seen;
    for (const HResultRow& row : HResultTable()) {
        ASSERT_NE(row.name, nullptr) << Hex(row.code);
        const std::string_view name = row.name;
        SCOPED_TRACE(Hex(row.code) + " " + std::string(name));
        EXPECT_TRUE(seen.insert(name).second) << "name appears twice";
        EXPECT_FALSE(name.empty());
        // Constant names are upper case, digits and underscores; only the driver range uses "+n".
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '+';
        }));
        EXPECT_NE(name, s_unknown);
    }
}

TEST(HResultTable, EveryRowBelongsToOneFamilyWithinItsCodeRange) {
    for (const HResultRow& row : HResultTable()) {
        const std::string_view name = row.name;
        SCOPED_TRACE(Hex(row.code) + " " + std::string(name));
        const auto matches = std::count_if(Families().begin(), Families().end(),
                                           [name](const Family& family) { return HasPrefix(family, name); });
        ASSERT_EQ(matches, 1);
        const auto family =
            std::find_if(Families().begin(), Families().end(),
                         [name](const Family& candidate) { return HasPrefix(candidate, name); });
        EXPECT_TRUE(InRanges(*family, row.code));
    }
}

// The stated ranges are tight: each one begins and ends with a row of its family.
TEST(HResultTable, EachFamilyHasItsRowCountAndSpansItsRanges) {
    const auto rows = HResultTable();
    for (const Family& family : Families()) {
        SCOPED_TRACE(std::string(family.prefixes.front()));
        const auto count = std::count_if(rows.begin(), rows.end(), [&family](const HResultRow& row) {
            return HasPrefix(family, row.name);
        });
        EXPECT_EQ(static_cast<std::size_t>(count), family.rowCount);
        for (const CodeRange& range : family.ranges) {
            for (const std::uint32_t end : {range.first, range.last}) {
                const char* name = HResultName(AsHResult(end));
                EXPECT_TRUE(HasPrefix(family, name)) << Hex(end) << " answers " << name;
            }
        }
    }
}

TEST(HResultName, EveryRowAnswersItsOwnName) {
    for (const HResultRow& row : HResultTable()) {
        // Same text and same static storage: callers keep the pointer without copying.
        EXPECT_EQ(HResultName(AsHResult(row.code)), row.name) << Hex(row.code);
    }
}

TEST(HResultName, NeighboursOfRowsWithoutRowsAreUnknown) {
    const std::set<std::uint32_t> codes = TableCodes();
    for (const HResultRow& row : HResultTable()) {
        for (const std::uint32_t neighbour : {row.code - 1u, row.code + 1u}) {
            if (!codes.contains(neighbour)) {
                EXPECT_EQ(HResultName(AsHResult(neighbour)), s_unknown)
                    << Hex(neighbour) << " next to " << Hex(row.code) << " " << row.name;
            }
        }
    }
}

TEST(HResultName, UnnamedDriverRangeIsUnknown) {
    for (std::uint32_t code = 0x80040306; code <= 0x800403FE; ++code) {
        EXPECT_EQ(HResultName(AsHResult(code)), s_unknown) << Hex(code);
    }
}

} // namespace
