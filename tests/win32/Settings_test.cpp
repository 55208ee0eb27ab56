// The per-user settings store: round trips, restarts, corrupt and unwritable files.
#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using felvaro::test::HeadlessFixture;

namespace {

constexpr const char* Company = "Local AppWizard-Generated Applications";
constexpr const char* App = "Felvaro";

std::string ReadString(const char* section, const char* entry, const char* fallback = "<missing>") {
    DWORD length = GetSettingsString(Company, App, section, entry, fallback, nullptr, 0);
    std::string value(length, '\0');
    GetSettingsString(Company, App, section, entry, fallback, value.data(), length + 1);
    return value;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SettingsTest : public HeadlessFixture {
protected:
    std::string SettingsFile() const { return SettingsFolder() + "/" + Company + "/" + App + ".ini"; }
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(SettingsFolder() + "/" + Company);
        std::ofstream(SettingsFile(), std::ios::binary) << text;
    }
};

TEST_F(SettingsTest, ValuesRoundTripAnyText) {
    const std::string values[] = {"",
                                  "plain",
                                  "/home/user/My Documents/scene one.fel",
                                  "two\nlines\r\nand\ttabs",
                                  "back\\slash \\n not a newline",
                                  "=starts with equals; [brackets] and ;semicolons",
                                  std::string("\x01\x1f\x7f", 3),
                                  "caf\xC3\xA9 \xE2\x82\xAC"};
    int index = 0;
    for (const std::string& value : values) {
        std::string entry = "File" + std::to_string(++index);
        ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", entry.c_str(), value.c_str()));
    }
    RestartHost();
    index = 0;
    for (const std::string& value : values) {
        std::string entry = "File" + std::to_string(++index);
        EXPECT_EQ(ReadString("Recent File List", entry.c_str()), value) << entry;
    }
}

TEST_F(SettingsTest, NamesThatLookLikeSyntaxRoundTripToo) {
    ASSERT_TRUE(WriteSettingsString(Company, App, "Odd ] [Section]", "key=with;equals", "v"));
    ASSERT_TRUE(WriteSettingsString(Company, App, ";Comment-like", "[entry", "w"));
    EXPECT_EQ(ReadString("Odd ] [Section]", "key=with;equals"), "v");
    EXPECT_EQ(ReadString(";Comment-like", "[entry"), "w");
}

TEST_F(SettingsTest, IntegersAndDefaults) {
    ASSERT_TRUE(WriteSettingsInt(Company, App, "Settings", "PreviewPages", 4));
    ASSERT_TRUE(WriteSettingsInt(Company, App, "Settings", "Negative", -7));
    ASSERT_TRUE(WriteSettingsString(Company, App, "Settings", "NotANumber", "12abc"));
    EXPECT_EQ(GetSettingsInt(Company, App, "settings", "previewpages", 0), 4u) << "names ignore case";
    EXPECT_EQ(static_cast<INT>(GetSettingsInt(Company, App, "Settings", "Negative", 0)), -7);
    EXPECT_EQ(GetSettingsInt(Company, App, "Settings", "NotANumber", 9), 9u);
    EXPECT_EQ(GetSettingsInt(Company, App, "Settings", "Missing", 5), 5u);
    EXPECT_EQ(ReadString("Settings", "Missing", "fallback"), "fallback");
}

TEST_F(SettingsTest, EntriesAndSectionsAreDeleted) {
    WriteSettingsString(Company, App, "Recent File List", "File1", "a");
    WriteSettingsString(Company, App, "Recent File List", "File2", "b");
    WriteSettingsString(Company, App, "Other", "Keep", "c");
    ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", "File1", nullptr));
    EXPECT_EQ(ReadString("Recent File List", "File1"), "<missing>");
    EXPECT_EQ(ReadString("Recent File List", "File2"), "b");
    ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", nullptr, nullptr));
    EXPECT_EQ(ReadString("Recent File List", "File2"), "<missing>");
    EXPECT_EQ(ReadString("Other", "Keep"), "c");
}

TEST_F(SettingsTest, CorruptFilesReadAsEmptyAndAreReplacedCleanly) {
    const std::pair<const char*, std::string> corrupt[] = {
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
        {"value outside a section", "File1=a\n"},
        {"line without equals", "[Recent File List]\nFile1\n"},
        {"bad escape", "[Recent File List]\nFile1=a\\q\n"},
        {"unterminated section", "[Recent File List\nFile1=a\n"},
        {"empty name", "[Recent File List]\n=a\n"},
    };
    for (const auto& [name, text] : corrupt) {
        SCOPED_TRACE(name);
        WriteFile(text);
        EXPECT_EQ(ReadString("Recent File List", "File1"), "<missing>");
        ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", "File1", "new"));
        EXPECT_EQ(ReadString("Recent File List", "File1"), "new");
        EXPECT_EQ(FileText(SettingsFile() + ".corrupt"), text) << "the unreadable file is kept aside";
        EXPECT_THAT(FileText(SettingsFile()), ::testing::HasSubstr("File1=new"));
    }
}

TEST_F(SettingsTest, AFolderWhereTheFileShouldBeIsNotTakenForSettings) {
    std::filesystem::create_directories(SettingsFile());
    EXPECT_EQ(ReadString("A", "B"), "<missing>");
    EXPECT_FALSE(WriteSettingsString(Company, App, "A", "B", "c"));
    char error[512];
    GetSettingsError(error, sizeof(error));
    EXPECT_THAT(error, ::testing::HasSubstr(SettingsFile()));
    EXPECT_TRUE(std::filesystem::is_directory(SettingsFile())) << "nothing was moved or removed";
}

TEST_F(SettingsTest, AFailedWriteLeavesTheOldFileAsItWas) {
    ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", "File1", "old"));
    std::string before = FileText(SettingsFile());
    // The temporary file cannot be made: its name is taken by a folder.
    std::filesystem::create_directories(SettingsFile() + ".tmp-" + std::to_string(getpid()));
    EXPECT_FALSE(WriteSettingsString(Company, App, "Recent File List", "File1", "new"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    char error[512];
    EXPECT_GT(GetSettingsError(error, sizeof(error)), 0u);
    EXPECT_THAT(error, ::testing::HasSubstr("cannot write '" + SettingsFile() + "'"));
    EXPECT_EQ(FileText(SettingsFile()), before);
    EXPECT_EQ(ReadString("Recent File List", "File1"), "old");
}

TEST_F(SettingsTest, TheFileSitsUnderTheCompanyKeyAndApplication) {
    char path[512];
    DWORD length = GetSettingsPath(Company, App, path, sizeof(path));
    EXPECT_EQ(std::string(path, length), SettingsFile());
    WriteSettingsString(Company, App, "S", "E", "v");
    EXPECT_TRUE(std::filesystem::is_regular_file(SettingsFile()));
    auto permissions = std::filesystem::status(SettingsFile()).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none) << "per-user";
}

TEST_F(SettingsTest, BadNamesAndAMissingFolderAreRefused) {
    for (const char* company : {"", ".", "..", "a/b"}) {
        SCOPED_TRACE(company);
        EXPECT_FALSE(WriteSettingsString(company, App, "S", "E", "v"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    Host().SetSettingsFolder("");
    EXPECT_FALSE(WriteSettingsString(Company, App, "S", "E", "v"));
    EXPECT_EQ(ReadString("S", "E", "d"), "d");
}

TEST_F(SettingsTest, ShortBuffersGetATruncatedValueAndTheFullLength) {
    WriteSettingsString(Company, App, "S", "E", "0123456789");
    char buffer[4];
    EXPECT_EQ(GetSettingsString(Company, App, "S", "E", "", buffer, sizeof(buffer)), 10u);
    EXPECT_STREQ(buffer, "012");
}

} // namespace
