// Archives over files: values and strings round trip in their stored form; a short file fails the load.
#include "afx/CArchive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

class CArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/afx-archive-XXXXXX";
        // mkstemp creates the file as well as naming it. The descriptor is closed at once because
        // the tests reopen the file by its path.
        int hFile = mkstemp(pattern);
        ASSERT_GE(hFile, 0);
        close(hFile);
        m_path = pattern;
    }
    void TearDown() override { std::remove(m_path.c_str()); }

    // Reads through stdio and not CFile, so the stored form is checked independently of the
    // classes under test.
    std::string Bytes() const {
        std::string bytes;
        FILE* file = std::fopen(m_path.c_str(), "rb");
        for (int ch = std::fgetc(file); ch != EOF; ch = std::fgetc(file)) {
            bytes += static_cast<char>(ch);
        }
        std::fclose(file);
        return bytes;
    }

    std::string m_path;
};

TEST_F(CArchiveTest, ValuesRoundTripLittleEndian) {
    {
        CFile file;
        ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
        // Declared after the file, so it is destroyed first at the end of the block and flushes
        // its buffer while the file is still open. Bytes() depends on that.
        CArchive ar(&file, CArchive::store);
        ar << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << 0x789ABCDEu << -2 << 1.5f << 0.25;
    }
    // 0x12 takes one byte, 0x3456 is stored as 56 34 and 0x789ABCDE as DE BC 9A 78, seven bytes in
    // all. The other three values are checked by reading them back.
    EXPECT_EQ(Bytes().substr(0, 7), std::string("\x12\x56\x34\xDE\xBC\x9A\x78", 7));
    CFile file;
    ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    BYTE by = 0;
    WORD w = 0;
    UINT u = 0;
    int n = 0;
    float f = 0;
    double d = 0;
    ar >> by >> w >> u >> n >> f >> d;
    EXPECT_FALSE(ar.HasError());
    EXPECT_EQ(by, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(u, 0x789ABCDEu);
    EXPECT_EQ(n, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 0.25);
}

TEST_F(CArchiveTest, StringLengthTakesOneThreeOrSevenBytes) {
    // The lengths sit on both sides of each limit. Up to 254 the length is a single byte; 0xFF
    // there announces a two-byte length, and 0xFFFF in that one a four-byte length, which makes 1
    // + 2 + 4 = 7.
    struct Case {
        int length;
        size_t prefixBytes;
    } cases[] = {{0, 1}, {254, 1}, {255, 3}, {65534, 3}, {65535, 7}, {70000, 7}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.length);
        CString text('a', each.length);
        {
            CFile file;
            ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
            CArchive ar(&file, CArchive::store);
            ar << text;
        }
        EXPECT_EQ(Bytes().size(), each.prefixBytes + static_cast<size_t>(each.length));
        CFile file;
        ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        CString readBack;
        ar >> readBack;
        EXPECT_FALSE(ar.HasError());
        EXPECT_EQ(readBack, text);
    }
}

TEST_F(CArchiveTest, ReadingPastTheEndFailsTheArchive) {
    {
        CFile file;
        ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
        // The literal is split because a hex escape takes every hex digit that follows: joined up,
        // "abc" would become part of the number.
        file.Write("\x0A"
                   "abc",
                   4); // says 10 characters, holds 3
    }
    CFile file;
    ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    CString text;
    // Starts at a value other than 0, so the check below can tell a variable set to 0 from one
    // left untouched.
    int after = 7;
    ar >> text >> after;
    EXPECT_TRUE(ar.HasError());
    // Running out of bytes is no error of the operating system, so the code is 0 and the message
    // comes from the archive.
    EXPECT_EQ(ar.GetOsError(), 0);
    EXPECT_EQ(after, 0); // nothing is read once the archive failed
    EXPECT_STREQ(ar.GetErrorMessage(), "Unexpected end of file");
}

// POSIX lets a directory be opened for reading, so the refusal, with EISDIR, has to come from a
// check of the file's type.
TEST_F(CArchiveTest, OpeningADirectoryIsRefused) {
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open("/tmp", CFile::modeRead, &error));
    EXPECT_EQ(error.m_lOsError, EISDIR);
    EXPECT_EQ(error.m_strFileName, "/tmp");
}

} // namespace
