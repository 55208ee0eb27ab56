// The text form of settings files.
#include "win32/SettingsFile.h"

#include <gtest/gtest.h>

using win32::ParseSettings;
using win32::SerializeSettings;
using win32::SettingsDocument;

namespace {

TEST(SettingsFileTest, ParsesCommentsBlankLinesAndLineEndsOfOtherSystems) {
    SettingsDocument document;
    ASSERT_TRUE(ParseSettings(
        "; comment\r\n\r\n[Recent File List]\r\nFile1=a\\nb\r\n[recent file list]\nFile2=c", &document));
    ASSERT_NE(document.Find("RECENT FILE LIST", "file1"), nullptr);
    EXPECT_EQ(*document.Find("Recent File List", "File1"), "a\nb");
    EXPECT_EQ(*document.Find("Recent File List", "File2"), "c") << "a section named twice is one section";
    EXPECT_EQ(document.Sections().size(), 1u);
}

TEST(SettingsFileTest, SerializedDocumentsParseBackToTheSameValues) {
    SettingsDocument document;
    document.Set("Section", "Entry", "line\nline");
    document.Set("Section", "Empty", "");
    document.Set("Other=Section]", "x", "\\x41");
    SettingsDocument parsed;
    ASSERT_TRUE(ParseSettings(SerializeSettings(document), &parsed));
    EXPECT_EQ(*parsed.Find("Section", "Entry"), "line\nline");
    EXPECT_EQ(*parsed.Find("Section", "Empty"), "");
    EXPECT_EQ(*parsed.Find("Other=Section]", "x"), "\\x41");
}

TEST(SettingsFileTest, RejectsMalformedEscapes) {
    for (const char* text : {"[S]\nE=\\", "[S]\nE=\\x4", "[S]\nE=\\xZZ", "[S]\nE=\\a"}) {
        SCOPED_TRACE(text);
        SettingsDocument document;
        EXPECT_FALSE(ParseSettings(text, &document));
    }
}

} // namespace
