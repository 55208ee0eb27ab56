// The text form of settings files.
#include "win32/SettingsFile.h"

#include <gtest/gtest.h>

using win32::ParseSettings;
using win32::SerializeSettings;
using win32::SettingsDocument;

namespace {

// Parses settings text into a document and back without touching the disk. ParseSettings returns
// the number of lines it could not use and keeps the others, so zero means that the whole text was
// understood. Section and entry names are matched without regard to case, and Find gives a null
// pointer for a missing name, which is why the tests assert on it before reading the value. Set,
// Remove and RemoveSection report whether they changed anything.
TEST(SettingsFileTest, ParsesCommentsBlankLinesAndLineEndsOfOtherSystems) {
    SettingsDocument document;
    ASSERT_EQ(
        ParseSettings("; comment\r\n\r\n[Recent File List]\r\nFile1=a\\nb\r\n[recent file list]\nFile2=c",
                      &document),
        0u);
    ASSERT_NE(document.Find("RECENT FILE LIST", "file1"), nullptr);
    // The text holds a backslash and an n, which the parser turns into a line feed.
    EXPECT_EQ(*document.Find("Recent File List", "File1"), "a\nb");
    EXPECT_EQ(*document.Find("Recent File List", "File2"), "c") << "a section named twice is one section";
    EXPECT_EQ(document.Sections().size(), 1u);
}

TEST(SettingsFileTest, AByteOrderMarkBeforeTheFirstSectionIsPassedOver) {
    SettingsDocument document;
    ASSERT_EQ(ParseSettings("\xEF\xBB\xBF[Recent File List]\nFile1=a\n", &document), 0u);
    ASSERT_NE(document.Find("Recent File List", "File1"), nullptr);
    EXPECT_EQ(*document.Find("Recent File List", "File1"), "a");
    // Only at the very start: elsewhere the same bytes are text.
    ASSERT_EQ(ParseSettings("[S]\nE=\xEF\xBB\xBF\n", &document), 0u);
    EXPECT_EQ(*document.Find("S", "E"), "\xEF\xBB\xBF");
}

TEST(SettingsFileTest, SerializedDocumentsParseBackToTheSameValues) {
    SettingsDocument document;
    document.Set("Section", "Entry", "line\nline");
    document.Set("Section", "Empty", "");
    // The name holds characters that end a name or a header, and the value looks like an escape.
    // If its backslash were not escaped on writing, it would read back as "A".
    document.Set("Other=Section]", "x", "\\x41");
    SettingsDocument parsed;
    ASSERT_EQ(ParseSettings(SerializeSettings(document), &parsed), 0u);
    EXPECT_EQ(*parsed.Find("Section", "Entry"), "line\nline");
    EXPECT_EQ(*parsed.Find("Section", "Empty"), "");
    EXPECT_EQ(*parsed.Find("Other=Section]", "x"), "\\x41");
}

TEST(SettingsFileTest, LinesThatDoNotParseAreSkippedAndTheOthersKept) {
    // The last two lines contain NUL bytes, so they are built with an explicit length; from a
    // plain literal they would stop at the first NUL.
    const std::pair<const char*, std::string> bad[] = {
        {"no equals sign", "File1"},
        {"empty name", "=a"},
        {"unknown escape", "File1=a\\q"},
        {"escape cut short", "File1=\\x4"},
        {"escape not hexadecimal", "File1=\\xZZ"},
        {"backslash at the end", "File1=\\"},
        {"NUL byte", std::string("File1=a\0b", 9)},
        {"binary garbage", std::string("\x89PNG\x1a\0\0", 7)},
    };
    for (const auto& [name, line] : bad) {
        SCOPED_TRACE(name);
        SettingsDocument document;
        EXPECT_EQ(ParseSettings("[S]\nBefore=1\n" + line + "\nAfter=2\n", &document), 1u);
        ASSERT_NE(document.Find("S", "Before"), nullptr);
        EXPECT_EQ(*document.Find("S", "Before"), "1");
        ASSERT_NE(document.Find("S", "After"), nullptr);
        EXPECT_EQ(*document.Find("S", "After"), "2");
        EXPECT_EQ(document.Find("S", "File1"), nullptr);
    }
}

TEST(SettingsFileTest, EntriesUnderAHeaderThatDoesNotParseLandInNoOtherSection) {
    // If such a header were merely ignored, File1 and File2 would land in A, the section still
    // open before it.
    for (const char* header : {"[Unterminated", "[]", "[Bad\\q]"}) {
        SCOPED_TRACE(header);
        SettingsDocument document;
        std::string text =
            "Outside=0\n[A]\nKeep=1\n" + std::string(header) + "\nFile1=a\nFile2=b\n[B]\nKeep=2\n";
        // The line outside any section, the header and its two entries.
        EXPECT_EQ(ParseSettings(text, &document), 4u);
        EXPECT_EQ(document.Find("A", "File1"), nullptr);
        EXPECT_EQ(document.Find("A", "File2"), nullptr);
        // The next good header ends the skipping.
        ASSERT_NE(document.Find("B", "Keep"), nullptr);
        EXPECT_EQ(*document.Find("B", "Keep"), "2");
        EXPECT_EQ(document.Sections().size(), 2u);
    }
}

TEST(SettingsFileTest, RemovingKeepsEveryOtherNameFound) {
    SettingsDocument document;
    for (const char* section : {"First", "Second", "Third"}) {
        for (const char* entry : {"a", "b", "c", "d"}) {
            // Each value spells its own section and entry, such as "Firsta", so a lookup that
            // lands on the wrong place after a removal shows up as a wrong value.
            document.Set(section, entry, std::string(section) + entry);
        }
    }
    // Removed under a different case than it was set with.
    EXPECT_TRUE(document.Remove("first", "B"));
    EXPECT_FALSE(document.Remove("First", "b")) << "already gone";
    EXPECT_TRUE(document.RemoveSection("SECOND"));
    EXPECT_FALSE(document.Set("Third", "C", "Thirdc")) << "the same value changes nothing";
    const std::pair<const char*, const char*> present[] = {{"First", "a"}, {"First", "c"}, {"First", "d"},
                                                           {"Third", "a"}, {"Third", "b"}, {"Third", "d"}};
    for (const auto& [section, entry] : present) {
        SCOPED_TRACE(std::string(section) + "/" + entry);
        ASSERT_NE(document.Find(section, entry), nullptr);
        EXPECT_EQ(*document.Find(section, entry), std::string(section) + entry);
    }
    EXPECT_EQ(document.Find("First", "b"), nullptr);
    EXPECT_EQ(document.Find("Second", "a"), nullptr);
    // Removing the last entry of a section removes the section.
    for (const char* entry : {"a", "c", "d"}) {
        document.Remove("First", entry);
    }
    // First lost its last entry here and Second was removed above, which leaves Third.
    ASSERT_EQ(document.Sections().size(), 1u);
    EXPECT_EQ(document.Sections()[0].name, "Third");
}

} // namespace
