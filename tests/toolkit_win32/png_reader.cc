/*
 * Reads back the PNG bytes in three layers. ReadChunks splits the file after its 8-byte signature
 * into chunks and checks each one's CRC. InflateStored unwraps a zlib stream made only of stored
 * blocks and checks its Adler-32. DecodePng joins the IDAT data, inflates it and strips each row's
 * filter byte into Picture::rgb. Faults are reported through gtest's EXPECT and ADD_FAILURE, so
 * the caller gets a failed test and partial or empty results.
 */
#include "tests/toolkit_win32/png_reader.h"

#include <gtest/gtest.h>

#include "toolkit/win32/png.h"

namespace toolkit_test {

// Shifts in one byte at a time. For example, 00 00 01 2C gives 300. The caller must keep at + 4
// within bytes.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

std::vector<Chunk> ReadChunks(const std::string& png) {
  std::vector<Chunk> chunks;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n"));
  std::size_t at = 8;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12 bytes
  // more than its data. An empty IEND takes exactly 12.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = BigEndian(png, at);
    // A length that runs past the end stops the loop, and the check after the loop then fails.
    if (at + 12 + length > png.size()) break;
    // The type and the data together are what the CRC covers.
    const std::string typed = png.substr(at + 4, 4 + length);
    EXPECT_EQ(BigEndian(png, at + 8 + length), platform::Crc32(typed)) << typed.substr(0, 4);
    chunks.push_back({typed.substr(0, 4), typed.substr(4)});
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
  return chunks;
}

std::string InflateStored(const std::string& stream, int* blocks) {
  *blocks = 0;
  // Needs the 2-byte header and the 4-byte Adler-32 at least. The header's two bytes, read as one
  // big-endian number, must divide by 31.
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
    // Bit 0 marks the last block. All other header bits must be zero for a stored block written in
    // one byte.
    last = (header & 1) != 0;
    EXPECT_EQ(header >> 1, 0) << "not a stored block";
    // LEN is little-endian and must be the ones' complement of NLEN.
    const unsigned length = static_cast<unsigned char>(stream[at + 1]) |
                            static_cast<unsigned char>(stream[at + 2]) << 8;
    const unsigned inverse = static_cast<unsigned char>(stream[at + 3]) |
                             static_cast<unsigned char>(stream[at + 4]) << 8;
    EXPECT_EQ(length ^ 0xFFFFu, inverse);
    data += stream.substr(at + 5, length);
    at += 5 + length;
    ++*blocks;
  }
  // Exactly the 4 bytes of the Adler-32 must follow the last block.
  EXPECT_EQ(at + 4, stream.size());
  EXPECT_EQ(BigEndian(stream, at), platform::Adler32(data));
  return data;
}

Picture DecodePng(const std::string& png) {
  Picture picture;
  const std::vector<Chunk> chunks = ReadChunks(png);
  std::string stream;
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "IHDR" && chunk.data.size() == 13) {
      picture.width = static_cast<int>(BigEndian(chunk.data, 0));
      picture.height = static_cast<int>(BigEndian(chunk.data, 4));
      // The header's last five bytes must be the 8-bit RGB, unfiltered and non-interlaced values
      // that the encoder writes.
      EXPECT_EQ(chunk.data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
    }
    if (chunk.type == "IDAT") stream += chunk.data;
  }
  int blocks = 0;
  const std::string raw = InflateStored(stream, &blocks);
  // Each row is one filter byte and then 3 bytes per pixel. For example, a 2 by 2 picture needs (6
  // + 1) * 2 = 14 bytes.
  const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
  if (raw.size() != (row + 1) * static_cast<std::size_t>(picture.height)) {
    ADD_FAILURE() << "the image data do not fit " << picture.width << "x" << picture.height;
    return Picture{};
  }
  for (int y = 0; y < picture.height; ++y) {
    // Filter type 0 means the row's bytes are the pixels themselves.
    EXPECT_EQ(raw[static_cast<std::size_t>(y) * (row + 1)], '\0') << "filter of row " << y;
    picture.rgb += raw.substr(static_cast<std::size_t>(y) * (row + 1) + 1, row);
  }
  return picture;
}

platform::Colour Picture::At(int x, int y) const {
  // Rows run from the top and each pixel has 3 bytes. For example, at width 480, pixel (2, 2)
  // starts at (2 * 480 + 2) * 3 = 2886. The caller must keep x and y inside the picture.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                         3;
  return platform::Colour{static_cast<std::uint8_t>(rgb[at]),
                          static_cast<std::uint8_t>(rgb[at + 1]),
                          static_cast<std::uint8_t>(rgb[at + 2])};
}

}  // namespace toolkit_test
