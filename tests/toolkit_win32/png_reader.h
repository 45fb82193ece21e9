// A reader of the PNG files that the screenshot's encoder writes (RGB, stored zlib blocks),
// which checks every chunk's CRC and the stream's Adler-32 as it reads, failing the test that
// calls it on any fault.
#ifndef TESTS_TOOLKIT_WIN32_PNG_READER_H_
#define TESTS_TOOLKIT_WIN32_PNG_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/colour.h"

namespace toolkit_test {

// The number that four bytes at at hold, most significant first.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at);

struct Chunk {
  std::string type;
  std::string data;
};

// The chunks of a PNG file, each checked against its CRC.
std::vector<Chunk> ReadChunks(const std::string& png);

// The data of a zlib stream of stored blocks, its Adler-32 checked, and the number of its
// blocks; "" on a fault.
std::string InflateStored(const std::string& stream, int* blocks);

// A picture: its size and its pixels, rows from the top, red, green and blue each.
struct Picture {
  int width = 0;
  int height = 0;
  std::string rgb;

  // The colour of the pixel at x, y.
  platform::Colour At(int x, int y) const;
};

// The picture of a PNG file of 8-bit RGB without filtering, as the encoder writes them.
Picture DecodePng(const std::string& png);

}  // namespace toolkit_test

#endif  // TESTS_TOOLKIT_WIN32_PNG_READER_H_
