// The screenshot's PNG encoder: its checksums against their published check values, and
// its files read back by a reader of stored zlib blocks that checks every chunk's CRC and the
// stream's Adler-32.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/win32/png.h"

namespace {

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

struct Chunk {
  std::string type;
  std::string data;
};

// The chunks of a PNG file, each checked against its CRC; fails the test on any fault.
std::vector<Chunk> ReadChunks(const std::string& png) {
  std::vector<Chunk> chunks;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n"));
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = BigEndian(png, at);
    if (at + 12 + length > png.size()) break;
    const std::string typed = png.substr(at + 4, 4 + length);
    EXPECT_EQ(BigEndian(png, at + 8 + length), platform::Crc32(typed)) << typed.substr(0, 4);
    chunks.push_back({typed.substr(0, 4), typed.substr(4)});
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
  return chunks;
}

// The data of a zlib stream of stored blocks, its Adler-32 checked; "" on any fault.
std::string InflateStored(const std::string& stream, int* blocks) {
  *blocks = 0;
  if (stream.size() < 6 || stream[0] != '\x78' ||
      (static_cast<unsigned char>(stream[0]) * 256 + static_cast<unsigned char>(stream[1])) % 31 !=
          0) {
    ADD_FAILURE() << "not a zlib header";
    return "";
  }
  std::string data;
  std::size_t at = 2;
  bool last = false;
  while (!last) {
    if (at + 5 > stream.size()) {
      ADD_FAILURE() << "a block cut short";
      return "";
    }
    const auto header = static_cast<unsigned char>(stream[at]);
    last = (header & 1) != 0;
    EXPECT_EQ(header >> 1, 0) << "not a stored block";
    const unsigned length = static_cast<unsigned char>(stream[at + 1]) |
                            static_cast<unsigned char>(stream[at + 2]) << 8;
    const unsigned inverse = static_cast<unsigned char>(stream[at + 3]) |
                             static_cast<unsigned char>(stream[at + 4]) << 8;
    EXPECT_EQ(length ^ 0xFFFFu, inverse);
    data += stream.substr(at + 5, length);
    at += 5 + length;
    ++*blocks;
  }
  EXPECT_EQ(at + 4, stream.size());
  EXPECT_EQ(BigEndian(stream, at), platform::Adler32(data));
  return data;
}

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
    EXPECT_EQ(BigEndian(chunks[0].data, 0), static_cast<std::uint32_t>(size.width));
    EXPECT_EQ(BigEndian(chunks[0].data, 4), static_cast<std::uint32_t>(size.height));
    EXPECT_EQ(chunks[0].data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_EQ(chunks[2].data, "");
    int blocks = 0;
    const std::string raw = InflateStored(chunks[1].data, &blocks);
    EXPECT_EQ(blocks, size.blocks);
    const std::size_t row = static_cast<std::size_t>(size.width) * 3;
    ASSERT_EQ(raw.size(), (row + 1) * static_cast<std::size_t>(size.height));
    std::string pixels;
    for (int y = 0; y < size.height; ++y) {
      EXPECT_EQ(raw[static_cast<std::size_t>(y) * (row + 1)], '\0') << "filter of row " << y;
      pixels += raw.substr(static_cast<std::size_t>(y) * (row + 1) + 1, row);
    }
    EXPECT_EQ(pixels, rgb);
  }
}

TEST(PngTest, PixelsThatDoNotFitTheSizeGiveNoFile) {
  EXPECT_EQ(platform::EncodePng(2, 2, std::string(11, 'x')), "");
  EXPECT_EQ(platform::EncodePng(0, 1, ""), "");
  EXPECT_EQ(platform::EncodePng(1, -1, "abc"), "");
}

}  // namespace
