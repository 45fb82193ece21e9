// The screenshot's PNG encoder: its checksums against their published check values, and
// its files read back by a reader of stored zlib blocks that checks every chunk's CRC and the
// stream's Adler-32.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/toolkit_win32/png_reader.h"
#include "toolkit/win32/png.h"

namespace {

using toolkit_test::Chunk;
using toolkit_test::InflateStored;
using toolkit_test::ReadChunks;

TEST(PngTest, ChecksumsGiveTheirCheckValues) {
  EXPECT_EQ(platform::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(platform::Crc32(""), 0u);
  EXPECT_EQ(platform::Adler32("Wikipedia"), 0x11E60398u);
  EXPECT_EQ(platform::Adler32(""), 1u);
}

TEST(PngTest, AnImageReadsBackRowByRow) {
  struct Size {
    int width, height, blocks;
  };
  // Rows of 28 pixels take 85 bytes with their filter byte: 771 of them fill one stored block
  // (65535 bytes) exactly, one more opens a second.
  for (const Size& size : {Size{1, 1, 1}, Size{28, 771, 1}, Size{28, 772, 2}, Size{300, 200, 3}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    std::string rgb;
    for (int i = 0; i < size.width * size.height * 3; ++i) rgb += static_cast<char>(i * 7 % 251);
    const std::string png = platform::EncodePng(size.width, size.height, rgb);
    const std::vector<Chunk> chunks = ReadChunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_EQ(chunks[2].data, "");
    int blocks = 0;
    InflateStored(chunks[1].data, &blocks);
    EXPECT_EQ(blocks, size.blocks);
    const toolkit_test::Picture picture = toolkit_test::DecodePng(png);
    EXPECT_EQ(picture.width, size.width);
    EXPECT_EQ(picture.height, size.height);
    EXPECT_EQ(picture.rgb, rgb);
  }
}

TEST(PngTest, PixelsThatDoNotFitTheSizeGiveNoFile) {
  EXPECT_EQ(platform::EncodePng(2, 2, std::string(11, 'x')), "");
  EXPECT_EQ(platform::EncodePng(0, 1, ""), "");
  EXPECT_EQ(platform::EncodePng(1, -1, "abc"), "");
}

}  // namespace
