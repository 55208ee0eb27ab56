// PNG files as WritePngFile writes them, decoded here by the format's own rules (the chunks, zlib's
// inflate, the filter byte of each row) rather than by the library that wrote them, so that a fault
// shared by writing and reading (channels swapped, rows upside down) shows; and the errors of both.
#include "afx/frames/PngFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace felvaro::test {
namespace {

std::uint32_t BigEndian(const std::vector<unsigned char>& bytes, size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

struct DecodedRgb {
    std::uint32_t widthPx = 0;
    std::uint32_t heightPx = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<unsigned char> rgb; // R, G, B a pixel, top row first
};

// Undoes the filter of each row (None, Sub, Up, Average, Paeth, by the format's definitions) of 8-bit RGB
// data: the filtered rows start with their filter type.
std::vector<unsigned char> Unfilter(const std::vector<unsigned char>& filtered, size_t widthPx,
                                    size_t heightPx) {
    constexpr size_t PixelBytes = 3;
    const size_t rowBytes = widthPx * PixelBytes;
    std::vector<unsigned char> rgb(rowBytes * heightPx);
    for (size_t y = 0; y < heightPx; ++y) {
        const unsigned char type = filtered[y * (rowBytes + 1)];
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= PixelBytes ? rgb[y * rowBytes + i - PixelBytes] : 0; // left
            const int b = y > 0 ? rgb[(y - 1) * rowBytes + i] : 0;                  // above
            const int c =
                i >= PixelBytes && y > 0 ? rgb[(y - 1) * rowBytes + i - PixelBytes] : 0; // above left
            int predictor = 0;
            switch (type) {
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4: {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                break;
            }
            default:
                break;
            }
            rgb[y * rowBytes + i] =
                static_cast<unsigned char>(filtered[y * (rowBytes + 1) + 1 + i] + predictor);
        }
    }
    return rgb;
}

// The header's fields and the inflated image data of a PNG file; fails the test on a malformed file.
DecodedRgb Decode(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    const std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    DecodedRgb decoded;
    if (bytes.size() < 8 || !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        ADD_FAILURE() << path << " has no PNG signature";
        return decoded;
    }
    std::vector<unsigned char> compressed;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = BigEndian(bytes, at);
        const std::string type(bytes.begin() + static_cast<long>(at) + 4,
                               bytes.begin() + static_cast<long>(at) + 8);
        const size_t data = at + 8;
        if (type == "IHDR") {
            decoded.widthPx = BigEndian(bytes, data);
            decoded.heightPx = BigEndian(bytes, data + 4);
            decoded.bitDepth = bytes[data + 8];
            decoded.colourType = bytes[data + 9];
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), bytes.begin() + static_cast<long>(data),
                              bytes.begin() + static_cast<long>(data + length));
        }
        at = data + length + 4; // past the chunk's CRC
    }
    uLongf size = static_cast<uLongf>(decoded.heightPx * (1 + decoded.widthPx * 3));
    std::vector<unsigned char> filtered(size);
    EXPECT_EQ(uncompress(filtered.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())),
              Z_OK);
    EXPECT_EQ(size, filtered.size());
    decoded.rgb = Unfilter(filtered, decoded.widthPx, decoded.heightPx);
    return decoded;
}

class PngFileTest : public ::testing::Test {
protected:
    PngFileTest() : m_folder(::testing::TempDir() + "felvaro-png-" + std::to_string(getpid())) {
        std::filesystem::create_directories(m_folder);
    }
    ~PngFileTest() override { std::filesystem::remove_all(m_folder); }
    std::string m_folder;
};

// Two rows of three pixels: each channel alone, then grey levels, the unused top byte set to show it is
// left out. The file is 8-bit RGB, top row first, red first in each pixel.
TEST_F(PngFileTest, WritesEightBitRgbTopRowFirstWithRedFirst) {
    const std::vector<DWORD> pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                       0x00000000, 0x80808080, 0x12FFFFFF};
    const std::string path = m_folder + "/picture.png";
    std::string error;
    ASSERT_TRUE(WritePngFile(path, 3, 2, pixels.data(), &error)) << error;

    DecodedRgb decoded = Decode(path);
    EXPECT_EQ(decoded.widthPx, 3u);
    EXPECT_EQ(decoded.heightPx, 2u);
    EXPECT_EQ(decoded.bitDepth, 8);
    EXPECT_EQ(decoded.colourType, 2) << "RGB, no alpha";
    for (int y = 0; y < 2; ++y) {
        SCOPED_TRACE(y);
        const unsigned char* row = &decoded.rgb[static_cast<size_t>(y) * 9];
        for (int x = 0; x < 3; ++x) {
            const DWORD pixel = pixels[static_cast<size_t>(y) * 3 + x];
            EXPECT_EQ(row[x * 3], (pixel >> 16) & 0xFF);
            EXPECT_EQ(row[1 + x * 3], (pixel >> 8) & 0xFF);
            EXPECT_EQ(row[2 + x * 3], pixel & 0xFF);
        }
    }

    PngPicture picture;
    ASSERT_TRUE(ReadPngFile(path, &picture, &error)) << error;
    EXPECT_EQ(picture.widthPx, 3u);
    EXPECT_EQ(picture.heightPx, 2u);
    const std::vector<DWORD> opaque = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x808080, 0xFFFFFF};
    EXPECT_EQ(picture.pixels, opaque);
}

TEST_F(PngFileTest, FailuresSayWhy) {
    const DWORD pixel = 0;
    std::string error;
    EXPECT_FALSE(WritePngFile(m_folder + "/missing/picture.png", 1, 1, &pixel, &error));
    EXPECT_EQ(error, "No such file or directory");
    std::ofstream(m_folder + "/text.png") << "not a picture";
    PngPicture picture;
    EXPECT_FALSE(ReadPngFile(m_folder + "/text.png", &picture, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadPngFile(m_folder + "/none.png", &picture, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace felvaro::test
