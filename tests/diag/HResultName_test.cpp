/*
 * Checks HResultName, which turns a result code into a constant's name, and HResultTable, the rows
 * it is expected to answer from. Hand-picked codes go through a parameterized test; the table is
 * then held against two separate descriptions of it, Families() with row counts and code ranges
 * per name prefix, and NameRuns() with the names spelled out code by code. The remaining tests
 * probe codes that have no row and expect "Unknown". No test depends on another having run, but a
 * row added or removed must be reflected in the table, both descriptions and the literal totals of
 * 350.
 */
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

// A string_view rather than a char pointer, so that EXPECT_EQ and EXPECT_NE against it compare the
// text. Two char pointers would be compared by address.
constexpr std::string_view s_unknown = "Unknown";

// Codes are written here as unsigned hex, while HRESULT is a signed 32-bit type. The cast keeps
// the bit pattern, so 0x88760868 becomes the negative value -2005530520; the explicit cast also
// avoids a narrowing conversion at the call sites.
HRESULT AsHResult(std::uint32_t bits) {
    return static_cast<HRESULT>(bits);
}

// Pads to eight digits, so 0xE prints as 0x0000000E. That takes ten characters plus the
// terminator, which fits the 16-byte buffer for any 32-bit value.
std::string Hex(std::uint32_t bits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", bits);
    return text;
}

// One code and the answer expected for it. The label ends up in the name of the generated test, so
// it must be unique among the cases and hold only letters, digits and underscores, as googletest
// requires. A code without a row expects the text "Unknown".
struct LookupCase {
    const char* label;
    std::uint32_t code;
    const char* expectedName;
};

// Many cases come in pairs that differ in only part of the code, to show that all 32 bits count.
// 0x00000005 is ERROR_ACCESS_DENIED but 0x80070005 is E_ACCESSDENIED, and 0x08781200 is
// DMUS_S_REQUEUE but 0x88781200 is DMUS_E_INVALIDFILE. Likewise 0x80070001 must be "Unknown" and
// not fall back to the name of the bare code 1. Other cases sit just beside a named code:
// 0x80040305 still has a name, 0x80040306 has none.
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

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of LookupCase. Without it a failing case would be printed as raw bytes; with it the parameter
// reads "DeviceLost 0x88760868 -> D3DERR_DEVICELOST".
void PrintTo(const LookupCase& lookupCase, std::ostream* out) {
    *out << lookupCase.label << " " << Hex(lookupCase.code) << " -> " << lookupCase.expectedName;
}

// Needs no set-up of its own; it exists to tie the LookupCase parameter type to the TEST_P below.
class HResultNameLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(HResultNameLookup, AnswersExpectedName) {
    const LookupCase& lookupCase = GetParam();
    const char* name = HResultName(AsHResult(lookupCase.code));
    // ASSERT ends this case on a null answer, since even a code without a row must give a usable
    // string.
    ASSERT_NE(name, nullptr);
    // Compares characters, because the expected literal need not share its address with the string
    // that the lookup returns.
    EXPECT_STREQ(name, lookupCase.expectedName) << Hex(lookupCase.code);
}

// Makes one test per element of s_lookupCases. The lambda replaces the default numeric suffix with
// the label, giving names such as Codes/HResultNameLookup.AnswersExpectedName/DeviceLost that can
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Codes, HResultNameLookup, testing::ValuesIn(s_lookupCases),
                         [](const testing::TestParamInfo<LookupCase>& info) { return info.param.label; });

// Both ends are included and compared as unsigned values. A range of one code has first equal to
// last, as with 0x8876017C for D3DERR_.
struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// The families of the table: each name prefix, how many rows carry it and the code ranges they lie in.
struct Family {
    // A name belongs to the family if it starts with any one of these. The list must not be empty,
    // because its first entry labels failures in the row count test.
    std::vector<std::string_view> prefixes;
    // Counts the rows of all the prefixes together: CLASS_E_ and REGDB_E_ have one each and CO_E_
    // has two, which makes 4. Over all families the counts add up to the 350 rows of the table.
    std::size_t rowCount;
    // Both ends of a range must be codes that have a row of this family. Codes in between may have
    // no row or belong to another family.
    std::vector<CodeRange> ranges;
};

// The list is built on the first call and every call returns the same object. The tests rely on
// this when they take begin() and end() from separate calls, since the two iterators must come
// from one vector.
const std::vector<Family>& Families() {
    // Ranges of different families may overlap, so a code alone does not settle its family; the
    // name prefix does. The E_ range from 0x8000000A to 0x80070057 encloses the CLASS_E_ row at
    // 0x80040110 and the first DIERR_ range, and the DSERR_ code 0x88781161 lies inside the
    // DMUS_E_ range. That DSERR_ code gets a range of its own, so that the main DSERR_ range can
    // end at 0x887800D2.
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

// Only the start of the name counts. A search anywhere in it would put DMUS_E_NOTMONO into the E_
// family and DS_INCOMPLETE into the S_ family as well.
bool HasPrefix(const Family& family, std::string_view name) {
    return std::any_of(family.prefixes.begin(), family.prefixes.end(),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

// True if at least one range holds the code. For D3DERR_ the code 0x88760700 gives false, as it
// falls between the two ranges. A true result does not mean that the code has a row.
bool InRanges(const Family& family, std::uint32_t code) {
    return std::any_of(family.ranges.begin(), family.ranges.end(),
                       [code](const CodeRange& range) { return range.first <= code && code <= range.last; });
}

// Collects the codes for membership tests. A duplicate code would collapse into one entry here,
// which is why duplicates are caught by the ordering test instead.
std::set<std::uint32_t> TableCodes() {
    std::set<std::uint32_t> codes;
    for (const HResultRow& row : HResultTable()) {
        codes.insert(row.code);
    }
    return codes;
}

// The total is also fixed by the row counts in Families() and by the expansion of NameRuns(), so
// all of them have to change together.
TEST(HResultTable, HasExactly350Rows) {
    EXPECT_EQ(HResultTable().size(), 350u);
}

// Strict order also rules out two rows with the same code. The comparison is unsigned, so the
// success codes at 0x0878xxxx come before the failures from 0x8000000A up; as signed HRESULT
// values the failures would be negative and come first.
TEST(HResultTable, CodesStrictlyAscending) {
    const auto rows = HResultTable();
    // Starts at 1 because each row is compared with the one before it. A table of no rows or one
    // row passes here and is left to the row count test.
    for (std::size_t index = 1; index < rows.size(); ++index) {
        EXPECT_LT(rows[index - 1].code, rows[index].code)
            << "row " << index << ": " << Hex(rows[index - 1].code) << " then " << Hex(rows[index].code);
    }
}

TEST(HResultTable, NamesUniqueAndSpelledAsConstants) {
    std::set<std::string_view> seen;
    for (const HResultRow& row : HResultTable()) {
        // Must come before the string_view is made, as building one from a null pointer is
        // undefined.
        ASSERT_NE(row.name, nullptr) << Hex(row.code);
        const std::string_view name = row.name;
        SCOPED_TRACE(Hex(row.code) + " " + std::string(name));
        // insert() reports false in second if an equal name was already in the set. The views
        // compare by text, so two separate literals with the same spelling count as a repeat.
        EXPECT_TRUE(seen.insert(name).second) << "name appears twice";
        // Checked on its own because all_of is true for an empty range, so an empty name would
        // pass the spelling check below.
        EXPECT_FALSE(name.empty());
        // Constant names are upper case, digits and underscores; only the driver range uses "+n".
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            // Compares against explicit character ranges, so the result does not depend on the
            // locale. The plus sign is needed for names such as DIERR_DRIVERFIRST+3.
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '+';
        }));
        // A row with this name could not be told apart from a code that was not found.
        EXPECT_NE(name, s_unknown);
    }
}

// Finds the family by name first and only then looks at the code. A row with a new prefix fails on
// the match count, and a row with a known prefix but a code outside its family's ranges fails on
// the range check.
TEST(HResultTable, EveryRowBelongsToOneFamilyWithinItsCodeRange) {
    for (const HResultRow& row : HResultTable()) {
        const std::string_view name = row.name;
        SCOPED_TRACE(Hex(row.code) + " " + std::string(name));
        const auto matches = std::count_if(Families().begin(), Families().end(),
                                           [name](const Family& family) { return HasPrefix(family, name); });
        // ASSERT rather than EXPECT, because the search below is dereferenced. With no match
        // find_if would return end(), and with several it would silently take the first.
        ASSERT_EQ(matches, 1);
        const auto family =
            std::find_if(Families().begin(), Families().end(),
                         [name](const Family& candidate) { return HasPrefix(candidate, name); });
        EXPECT_TRUE(InRanges(*family, row.code));
    }
}

// The stated ranges are tight: each one begins and ends with a row of its family.
TEST(HResultTable, EachFamilyHasItsRowCountAndSpansItsRanges) {
    // Works in the opposite direction to the test above, from the family to its rows, and so
    // notices a family that has lost or gained rows although each remaining row still fits.
    const auto rows = HResultTable();
    for (const Family& family : Families()) {
        SCOPED_TRACE(std::string(family.prefixes.front()));
        const auto count = std::count_if(rows.begin(), rows.end(), [&family](const HResultRow& row) {
            return HasPrefix(family, row.name);
        });
        // count_if returns a signed count; the cast avoids comparing signed with unsigned.
        EXPECT_EQ(static_cast<std::size_t>(count), family.rowCount);
        for (const CodeRange& range : family.ranges) {
            // Looks up both ends of the range. An end without a row answers "Unknown", which
            // starts with none of the prefixes, so a range drawn too wide fails here. For a range
            // of one code the same lookup simply runs twice.
            for (const std::uint32_t end : {range.first, range.last}) {
                const char* name = HResultName(AsHResult(end));
                EXPECT_TRUE(HasPrefix(family, name)) << Hex(end) << " answers " << name;
            }
        }
    }
}

// EXPECT_EQ on two char pointers compares addresses, so an equal text stored elsewhere would fail.
// Going through every row also shows that the lookup reaches the first and last rows of the table.
TEST(HResultName, EveryRowAnswersItsOwnName) {
    for (const HResultRow& row : HResultTable()) {
        // Same text and same static storage: callers keep the pointer without copying.
        EXPECT_EQ(HResultName(AsHResult(row.code)), row.name) << Hex(row.code);
    }
}

// The table as it is usually written: runs of consecutive codes, each beginning with the code of its
// first row, every further name taking the next higher code. Written out here on their own, so that a
// name swapped or misspelt inside a family fails, which the table's own consistency cannot show.
struct NameRun {
    // Code of names[0]; the name at position i stands for first + i.
    std::uint32_t first;
    // Must not skip a code, since a gap can only be expressed by starting a new run. The five
    // names from 0x00000002 reach 0x00000006; 0x00000007 has no row, so the next run starts at
    // 0x00000008. A name inserted in the middle moves every later name of its run up by one code.
    std::vector<const char*> names;
};

// Runs are grouped by prefix and not sorted by code across the whole list. The D3DERR_ run at
// 0x88760818 stands before the DXFILEERR_ run at 0x88760352, and DSERR_OBJECTNOTFOUND at
// 0x88781161 fits between two DMUS_E_ runs that end at 0x88781160 and start at 0x88781162. The
// test that uses the list therefore sorts it after expanding it.
const std::vector<NameRun>& NameRuns() {
    static const std::vector<NameRun> runs = {
        // S_ (2)
        {0x00000000, {"S_OK", "S_FALSE"}},
        // ERROR_ (10)
        {0x00000002,
         {"ERROR_FILE_NOT_FOUND", "ERROR_PATH_NOT_FOUND", "ERROR_TOO_MANY_OPEN_FILES", "ERROR_ACCESS_DENIED",
          "ERROR_INVALID_HANDLE"}},
        {0x00000008,
         {"ERROR_NOT_ENOUGH_MEMORY", "ERROR_INVALID_BLOCK", "ERROR_BAD_ENVIRONMENT", "ERROR_BAD_FORMAT"}},
        {0x0000000E, {"ERROR_OUTOFMEMORY"}},
        // DV_ (3)
        {0x00150005, {"DV_FULLDUPLEX"}},
        {0x0015000A, {"DV_HALFDUPLEX"}},
        {0x00150010, {"DV_PENDING"}},
        // DS_ (2)
        {0x0878000A, {"DS_NO_VIRTUALIZATION"}},
        {0x08780014, {"DS_INCOMPLETE"}},
        // DMUS_S_ (12)
        {0x08781091, {"DMUS_S_PARTIALLOAD", "DMUS_S_PARTIALDOWNLOAD"}},
        {0x08781200, {"DMUS_S_REQUEUE", "DMUS_S_FREE", "DMUS_S_END"}},
        {0x08781210,
         {"DMUS_S_STRING_TRUNCATED", "DMUS_S_LAST_TOOL", "DMUS_S_OVER_CHORD", "DMUS_S_UP_OCTAVE",
          "DMUS_S_DOWN_OCTAVE", "DMUS_S_NOBUFFERCONTROL", "DMUS_S_GARBAGE_COLLECTED"}},
        // E_ (11)
        {0x8000000A, {"E_PENDING"}},
        {0x80004001, {"E_NOTIMPL", "E_NOINTERFACE", "E_POINTER", "E_ABORT", "E_FAIL"}},
        {0x8000FFFF, {"E_UNEXPECTED"}},
        {0x80070005, {"E_ACCESSDENIED", "E_HANDLE"}},
        {0x8007000E, {"E_OUTOFMEMORY"}},
        {0x80070057, {"E_INVALIDARG"}},
        // CLASS_E_ (1)
        {0x80040110, {"CLASS_E_NOAGGREGATION"}},
        // REGDB_E_ (1)
        {0x80040154, {"REGDB_E_CLASSNOTREG"}},
        // CO_E_ (2)
        {0x800401F0, {"CO_E_NOTINITIALIZED", "CO_E_ALREADYINITIALIZED"}},
        // DIERR_ (32)
        {0x80040200,
         {"DIERR_INSUFFICIENTPRIVS", "DIERR_DEVICEFULL", "DIERR_MOREDATA", "DIERR_NOTDOWNLOADED",
          "DIERR_HASEFFECTS", "DIERR_NOTEXCLUSIVEACQUIRED", "DIERR_INCOMPLETEEFFECT", "DIERR_NOTBUFFERED",
          "DIERR_EFFECTPLAYING", "DIERR_UNPLUGGED", "DIERR_REPORTFULL", "DIERR_MAPFILEFAIL"}},
        {0x80040300,
         {"DIERR_DRIVERFIRST", "DIERR_DRIVERFIRST+1", "DIERR_DRIVERFIRST+2", "DIERR_DRIVERFIRST+3",
          "DIERR_DRIVERFIRST+4", "DIERR_DRIVERFIRST+5"}},
        {0x800403FF, {"DIERR_DRIVERLAST", "DIERR_INVALIDCLASSINSTALLER", "DIERR_CANCELLED", "DIERR_BADINF"}},
        {0x80070002, {"DIERR_NOTFOUND"}},
        {0x8007000C, {"DIERR_NOTACQUIRED"}},
        {0x80070015, {"DIERR_NOTINITIALIZED"}},
        {0x8007001E, {"DIERR_INPUTLOST"}},
        {0x80070077, {"DIERR_BADDRIVERVER"}},
        {0x800700AA, {"DIERR_ACQUIRED"}},
        {0x80070103, {"DIERR_NOMOREITEMS"}},
        {0x8007047E, {"DIERR_OLDDIRECTINPUTVERSION"}},
        {0x80070481, {"DIERR_BETADIRECTINPUTVERSION"}},
        {0x800704DF, {"DIERR_ALREADYINITIALIZED"}},
        // DVERR_ (44)
        {0x8015001E, {"DVERR_BUFFERTOOSMALL"}},
        {0x8015004A, {"DVERR_EXCEPTION"}},
        {0x80150078, {"DVERR_INVALIDFLAGS"}},
        {0x80150082, {"DVERR_INVALIDOBJECT"}},
        {0x80150087, {"DVERR_INVALIDPLAYER"}},
        {0x80150091, {"DVERR_INVALIDGROUP"}},
        {0x80150096, {"DVERR_INVALIDHANDLE"}},
        {0x8015012C, {"DVERR_SESSIONLOST"}},
        {0x8015012E, {"DVERR_NOVOICESESSION"}},
        {0x80150168,
         {"DVERR_CONNECTIONLOST", "DVERR_NOTINITIALIZED", "DVERR_CONNECTED", "DVERR_NOTCONNECTED"}},
        {0x8015016E,
         {"DVERR_CONNECTABORTING", "DVERR_NOTALLOWED", "DVERR_INVALIDTARGET", "DVERR_TRANSPORTNOTHOST",
          "DVERR_COMPRESSIONNOTSUPPORTED", "DVERR_ALREADYPENDING", "DVERR_SOUNDINITFAILURE", "DVERR_TIMEOUT",
          "DVERR_CONNECTABORTED", "DVERR_NO3DSOUND", "DVERR_ALREADYBUFFERED", "DVERR_NOTBUFFERED",
          "DVERR_HOSTING", "DVERR_NOTHOSTING", "DVERR_INVALIDDEVICE", "DVERR_RECORDSYSTEMERROR",
          "DVERR_PLAYBACKSYSTEMERROR", "DVERR_SENDERROR", "DVERR_USERCANCEL"}},
        {0x80150183, {"DVERR_RUNSETUP", "DVERR_INCOMPATIBLEVERSION"}},
        {0x80150187,
         {"DVERR_INITIALIZED", "DVERR_NOTRANSPORT", "DVERR_NOCALLBACK", "DVERR_TRANSPORTNOTINIT",
          "DVERR_TRANSPORTNOSESSION", "DVERR_TRANSPORTNOPLAYER", "DVERR_USERBACK", "DVERR_NORECVOLAVAILABLE",
          "DVERR_INVALIDBUFFER", "DVERR_LOCKEDBUFFER"}},
        // DPNERR_ (62)
        {0x80158030, {"DPNERR_ABORTED"}},
        {0x80158040, {"DPNERR_ADDRESSING"}},
        {0x80158050, {"DPNERR_ALREADYCLOSING"}},
        {0x80158060, {"DPNERR_ALREADYCONNECTED"}},
        {0x80158070, {"DPNERR_ALREADYDISCONNECTING"}},
        {0x80158080, {"DPNERR_ALREADYINITIALIZED"}},
        {0x80158090, {"DPNERR_ALREADYREGISTERED"}},
        {0x80158100, {"DPNERR_BUFFERTOOSMALL"}},
        {0x80158110, {"DPNERR_CANNOTCANCEL"}},
        {0x80158120, {"DPNERR_CANTCREATEGROUP"}},
        {0x80158130, {"DPNERR_CANTCREATEPLAYER"}},
        {0x80158140, {"DPNERR_CANTLAUNCHAPPLICATION"}},
        {0x80158150, {"DPNERR_CONNECTING"}},
        {0x80158160, {"DPNERR_CONNECTIONLOST"}},
        {0x80158170, {"DPNERR_CONVERSION"}},
        {0x80158175, {"DPNERR_DATATOOLARGE"}},
        {0x80158180, {"DPNERR_DOESNOTEXIST"}},
        {0x80158190, {"DPNERR_DUPLICATECOMMAND"}},
        {0x80158200, {"DPNERR_ENDPOINTNOTRECEIVING"}},
        {0x80158210, {"DPNERR_ENUMQUERYTOOLARGE"}},
        {0x80158220, {"DPNERR_ENUMRESPONSETOOLARGE"}},
        {0x80158230, {"DPNERR_EXCEPTION"}},
        {0x80158240, {"DPNERR_GROUPNOTEMPTY"}},
        {0x80158250, {"DPNERR_HOSTING"}},
        {0x80158260, {"DPNERR_HOSTREJECTEDCONNECTION"}},
        {0x80158270, {"DPNERR_HOSTTERMINATEDSESSION"}},
        {0x80158280, {"DPNERR_INCOMPLETEADDRESS"}},
        {0x80158290, {"DPNERR_INVALIDADDRESSFORMAT"}},
        {0x80158300, {"DPNERR_INVALIDAPPLICATION"}},
        {0x80158310, {"DPNERR_INVALIDCOMMAND"}},
        {0x80158320, {"DPNERR_INVALIDDEVICEADDRESS"}},
        {0x80158330, {"DPNERR_INVALIDENDPOINT"}},
        {0x80158340, {"DPNERR_INVALIDFLAGS"}},
        {0x80158350, {"DPNERR_INVALIDGROUP"}},
        {0x80158360, {"DPNERR_INVALIDHANDLE"}},
        {0x80158370, {"DPNERR_INVALIDHOSTADDRESS"}},
        {0x80158380, {"DPNERR_INVALIDINSTANCE"}},
        {0x80158390, {"DPNERR_INVALIDINTERFACE"}},
        {0x80158400, {"DPNERR_INVALIDOBJECT"}},
        {0x80158410, {"DPNERR_INVALIDPASSWORD"}},
        {0x80158420, {"DPNERR_INVALIDPLAYER"}},
        {0x80158430, {"DPNERR_INVALIDPRIORITY"}},
        {0x80158440, {"DPNERR_INVALIDSTRING"}},
        {0x80158450, {"DPNERR_INVALIDURL"}},
        {0x80158460, {"DPNERR_INVALIDVERSION"}},
        {0x80158470, {"DPNERR_NOCAPS"}},
        {0x80158480, {"DPNERR_NOCONNECTION"}},
        {0x80158490, {"DPNERR_NOHOSTPLAYER"}},
        {0x80158500, {"DPNERR_NOMOREADDRESSCOMPONENTS"}},
        {0x80158510, {"DPNERR_NORESPONSE"}},
        {0x80158520, {"DPNERR_NOTALLOWED"}},
        {0x80158530, {"DPNERR_NOTHOST"}},
        {0x80158540, {"DPNERR_NOTREADY"}},
        {0x80158550, {"DPNERR_NOTREGISTERED"}},
        {0x80158570, {"DPNERR_PLAYERLOST"}},
        {0x80158590, {"DPNERR_PLAYERNOTREACHABLE"}},
        {0x80158600, {"DPNERR_SENDTOOLARGE"}},
        {0x80158610, {"DPNERR_SESSIONFULL"}},
        {0x80158620, {"DPNERR_TABLEFULL"}},
        {0x80158630, {"DPNERR_TIMEDOUT"}},
        {0x80158640, {"DPNERR_UNINITIALIZED"}},
        {0x80158650, {"DPNERR_USERCANCEL"}},
        // D3DERR_ (21)
        {0x8876017C, {"D3DERR_OUTOFVIDEOMEMORY"}},
        {0x88760818,
         {"D3DERR_WRONGTEXTUREFORMAT", "D3DERR_UNSUPPORTEDCOLOROPERATION", "D3DERR_UNSUPPORTEDCOLORARG",
          "D3DERR_UNSUPPORTEDALPHAOPERATION", "D3DERR_UNSUPPORTEDALPHAARG", "D3DERR_TOOMANYOPERATIONS",
          "D3DERR_CONFLICTINGTEXTUREFILTER", "D3DERR_UNSUPPORTEDFACTORVALUE"}},
        {0x88760821, {"D3DERR_CONFLICTINGRENDERSTATE", "D3DERR_UNSUPPORTEDTEXTUREFILTER"}},
        {0x88760826, {"D3DERR_CONFLICTINGTEXTUREPALETTE", "D3DERR_DRIVERINTERNALERROR"}},
        {0x88760866,
         {"D3DERR_NOTFOUND", "D3DERR_MOREDATA", "D3DERR_DEVICELOST", "D3DERR_DEVICENOTRESET",
          "D3DERR_NOTAVAILABLE", "D3DERR_INVALIDDEVICE", "D3DERR_INVALIDCALL", "D3DERR_DRIVERINVALIDCALL"}},
        // DXFILEERR_ (27)
        {0x88760352,
         {"DXFILEERR_BADOBJECT",       "DXFILEERR_BADVALUE",         "DXFILEERR_BADTYPE",
          "DXFILEERR_BADSTREAMHANDLE", "DXFILEERR_BADALLOC",         "DXFILEERR_NOTFOUND",
          "DXFILEERR_NOTDONEYET",      "DXFILEERR_FILENOTFOUND",     "DXFILEERR_RESOURCENOTFOUND",
          "DXFILEERR_URLNOTFOUND",     "DXFILEERR_BADRESOURCE",      "DXFILEERR_BADFILETYPE",
          "DXFILEERR_BADFILEVERSION",  "DXFILEERR_BADFILEFLOATSIZE", "DXFILEERR_BADFILECOMPRESSIONTYPE",
          "DXFILEERR_BADFILE",         "DXFILEERR_PARSEERROR",       "DXFILEERR_NOTEMPLATE",
          "DXFILEERR_BADARRAYSIZE",    "DXFILEERR_BADDATAREFERENCE", "DXFILEERR_INTERNALERROR",
          "DXFILEERR_NOMOREOBJECTS",   "DXFILEERR_BADINTRINSICS",    "DXFILEERR_NOMORESTREAMHANDLES",
          "DXFILEERR_NOMOREDATA",      "DXFILEERR_BADCACHEFILE",     "DXFILEERR_NOINTERNET"}},
        // DSERR_ (15)
        {0x8878000A, {"DSERR_ALLOCATED"}},
        {0x8878001E, {"DSERR_CONTROLUNAVAIL"}},
        {0x88780032, {"DSERR_INVALIDCALL"}},
        {0x88780046, {"DSERR_PRIOLEVELNEEDED"}},
        {0x88780064, {"DSERR_BADFORMAT"}},
        {0x88780078, {"DSERR_NODRIVER"}},
        {0x88780082, {"DSERR_ALREADYINITIALIZED"}},
        {0x88780096, {"DSERR_BUFFERLOST"}},
        {0x887800A0, {"DSERR_OTHERAPPHASPRIO"}},
        {0x887800AA, {"DSERR_UNINITIALIZED"}},
        {0x887800B4, {"DSERR_BUFFERTOOSMALL"}},
        {0x887800BE, {"DSERR_DS8_REQUIRED"}},
        {0x887800C8, {"DSERR_SENDLOOP"}},
        {0x887800D2, {"DSERR_BADSENDBUFFERGUID"}},
        {0x88781161, {"DSERR_OBJECTNOTFOUND"}},
        // DMUS_E_ (105)
        {0x88781101,
         {"DMUS_E_DRIVER_FAILED", "DMUS_E_PORTS_OPEN", "DMUS_E_DEVICE_IN_USE", "DMUS_E_INSUFFICIENTBUFFER",
          "DMUS_E_BUFFERNOTSET", "DMUS_E_BUFFERNOTAVAILABLE"}},
        {0x88781108, {"DMUS_E_NOTADLSCOL", "DMUS_E_INVALIDOFFSET"}},
        {0x88781111, {"DMUS_E_ALREADY_LOADED"}},
        {0x88781113,
         {"DMUS_E_INVALIDPOS", "DMUS_E_INVALIDPATCH", "DMUS_E_CANNOTSEEK", "DMUS_E_CANNOTWRITE",
          "DMUS_E_CHUNKNOTFOUND"}},
        {0x88781119, {"DMUS_E_INVALID_DOWNLOADID"}},
        {0x88781120,
         {"DMUS_E_NOT_DOWNLOADED_TO_PORT",
          "DMUS_E_ALREADY_DOWNLOADED",
          "DMUS_E_UNKNOWN_PROPERTY",
          "DMUS_E_SET_UNSUPPORTED",
          "DMUS_E_GET_UNSUPPORTED",
          "DMUS_E_NOTMONO",
          "DMUS_E_BADARTICULATION",
          "DMUS_E_BADINSTRUMENT",
          "DMUS_E_BADWAVELINK",
          "DMUS_E_NOARTICULATION",
          "DMUS_E_NOTPCM",
          "DMUS_E_BADWAVE",
          "DMUS_E_BADOFFSETTABLE",
          "DMUS_E_UNKNOWNDOWNLOAD",
          "DMUS_E_NOSYNTHSINK",
          "DMUS_E_ALREADYOPEN",
          "DMUS_E_ALREADYCLOSED",
          "DMUS_E_SYNTHNOTCONFIGURED",
          "DMUS_E_SYNTHACTIVE",
          "DMUS_E_CANNOTREAD",
          "DMUS_E_DMUSIC_RELEASED",
          "DMUS_E_BUFFER_EMPTY",
          "DMUS_E_BUFFER_FULL",
          "DMUS_E_PORT_NOT_CAPTURE",
          "DMUS_E_PORT_NOT_RENDER",
          "DMUS_E_DSOUND_NOT_SET",
          "DMUS_E_ALREADY_ACTIVATED",
          "DMUS_E_INVALIDBUFFER",
          "DMUS_E_WAVEFORMATNOTSUPPORTED",
          "DMUS_E_SYNTHINACTIVE",
          "DMUS_E_DSOUND_ALREADY_SET",
          "DMUS_E_INVALID_EVENT"}},
        {0x88781150, {"DMUS_E_UNSUPPORTED_STREAM", "DMUS_E_ALREADY_INITED", "DMUS_E_INVALID_BAND"}},
        {0x88781155,
         {"DMUS_E_TRACK_HDR_NOT_FIRST_CK", "DMUS_E_TOOL_HDR_NOT_FIRST_CK", "DMUS_E_INVALID_TRACK_HDR",
          "DMUS_E_INVALID_TOOL_HDR", "DMUS_E_ALL_TOOLS_FAILED"}},
        {0x88781160, {"DMUS_E_ALL_TRACKS_FAILED"}},
        {0x88781162,
         {"DMUS_E_NOT_INIT", "DMUS_E_TYPE_DISABLED", "DMUS_E_TYPE_UNSUPPORTED", "DMUS_E_TIME_PAST",
          "DMUS_E_TRACK_NOT_FOUND", "DMUS_E_TRACK_NO_CLOCKTIME_SUPPORT"}},
        {0x88781170, {"DMUS_E_NO_MASTER_CLOCK"}},
        {0x88781180,
         {"DMUS_E_LOADER_NOCLASSID", "DMUS_E_LOADER_BADPATH", "DMUS_E_LOADER_FAILEDOPEN",
          "DMUS_E_LOADER_FORMATNOTSUPPORTED", "DMUS_E_LOADER_FAILEDCREATE", "DMUS_E_LOADER_OBJECTNOTFOUND",
          "DMUS_E_LOADER_NOFILENAME"}},
        {0x88781200,
         {"DMUS_E_INVALIDFILE", "DMUS_E_ALREADY_EXISTS", "DMUS_E_OUT_OF_RANGE", "DMUS_E_SEGMENT_INIT_FAILED",
          "DMUS_E_ALREADY_SENT", "DMUS_E_CANNOT_FREE", "DMUS_E_CANNOT_OPEN_PORT", "DMUS_E_CANNOT_CONVERT"}},
        {0x88781210, {"DMUS_E_DESCEND_CHUNK_FAIL", "DMUS_E_NOT_LOADED"}},
        {0x88781213,
         {"DMUS_E_SCRIPT_LANGUAGE_INCOMPATIBLE", "DMUS_E_SCRIPT_UNSUPPORTED_VARTYPE",
          "DMUS_E_SCRIPT_ERROR_IN_SCRIPT", "DMUS_E_SCRIPT_CANTLOAD_OLEAUT32",
          "DMUS_E_SCRIPT_LOADSCRIPT_ERROR", "DMUS_E_SCRIPT_INVALID_FILE", "DMUS_E_INVALID_SCRIPTTRACK",
          "DMUS_E_SCRIPT_VARIABLE_NOT_FOUND", "DMUS_E_SCRIPT_ROUTINE_NOT_FOUND"}},
        {0x88781220,
         {"DMUS_E_INVALID_SEGMENTTRIGGERTRACK", "DMUS_E_INVALID_LYRICSTRACK",
          "DMUS_E_INVALID_PARAMCONTROLTRACK", "DMUS_E_AUDIOVBSCRIPT_SYNTAXERROR",
          "DMUS_E_AUDIOVBSCRIPT_RUNTIMEERROR", "DMUS_E_AUDIOVBSCRIPT_OPERATIONFAILURE",
          "DMUS_E_AUDIOPATHS_NOT_VALID", "DMUS_E_AUDIOPATHS_IN_USE", "DMUS_E_NO_AUDIOPATH_CONFIG",
          "DMUS_E_AUDIOPATH_INACTIVE", "DMUS_E_AUDIOPATH_NOBUFFER", "DMUS_E_AUDIOPATH_NOPORT",
          "DMUS_E_NO_AUDIOPATH", "DMUS_E_INVALIDCHUNK", "DMUS_E_AUDIOPATH_NOGLOBALFXBUFFER",
          "DMUS_E_INVALID_CONTAINER_OBJECT"}},
    };
    return runs;
}

// Expands the runs into single rows, looks each one up by code, then compares the sorted codes
// with the table position by position. The lookups prove that each listed name is answered, and
// the comparison proves that the table has no code beyond the listed ones.
TEST(HResultName, EveryRowOfTheRunsAnswersItsNameAndNoOtherRowExists) {
    std::vector<HResultRow> expanded;
    for (const NameRun& run : NameRuns()) {
        std::uint32_t code = run.first;
        for (const char* name : run.names) {
            // The code is used first and raised afterwards, so the run at 0x00000000 yields S_OK
            // with 0 and S_FALSE with 1.
            expanded.push_back({code++, name});
        }
    }
    // Guards the written list itself. If a comma between two names were lost, the compiler would
    // join the two literals into one, and the total would drop to 349.
    ASSERT_EQ(expanded.size(), 350u);
    // Puts the rows into the table's ascending unsigned order, without which the comparison by
    // index below would fail even for equal contents.
    std::sort(expanded.begin(), expanded.end(),
              [](const HResultRow& left, const HResultRow& right) { return left.code < right.code; });
    for (const HResultRow& row : expanded) {
        EXPECT_STREQ(HResultName(AsHResult(row.code)), row.name) << Hex(row.code);
    }
    const auto table = HResultTable();
    // Has to stop the test on a difference, as the loop below uses the table's size to index into
    // expanded.
    ASSERT_EQ(table.size(), expanded.size());
    for (std::size_t index = 0; index < table.size(); ++index) {
        // Comparing codes is enough here, because the names were already checked through the
        // lookup above.
        EXPECT_EQ(table[index].code, expanded[index].code) << "row " << index;
    }
}

// Catches a lookup that settles for the nearest row instead of an exact match. It tries the code
// just below and just above each row, where such an error would show first.
TEST(HResultName, NeighboursOfRowsWithoutRowsAreUnknown) {
    const std::set<std::uint32_t> codes = TableCodes();
    for (const HResultRow& row : HResultTable()) {
        // The arithmetic is unsigned and wraps, so the neighbour below S_OK at 0 is 0xFFFFFFFF, a
        // code without a row that must be "Unknown" too.
        for (const std::uint32_t neighbour : {row.code - 1u, row.code + 1u}) {
            // Skips neighbours that are rows themselves. 0x88760868 has rows on both sides and
            // adds no check, while 0x88760866 leads to a check of 0x88760865. A gap of one code,
            // such as 0x00000007, is checked from both sides.
            if (!codes.contains(neighbour)) {
                EXPECT_EQ(HResultName(AsHResult(neighbour)), s_unknown)
                    << Hex(neighbour) << " next to " << Hex(row.code) << " " << row.name;
            }
        }
    }
}

// Walks all 249 codes between DIERR_DRIVERFIRST+5 at 0x80040305 and DIERR_DRIVERLAST at
// 0x800403FF. The neighbour test reaches only the two outermost of them. No "+n" name may be made
// up for a code in this stretch.
TEST(HResultName, UnnamedDriverRangeIsUnknown) {
    for (std::uint32_t code = 0x80040306; code <= 0x800403FE; ++code) {
        EXPECT_EQ(HResultName(AsHResult(code)), s_unknown) << Hex(code);
    }
}

} // namespace
