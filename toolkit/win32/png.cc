/*
 * Builds a PNG file byte for byte. EncodePng checks the sizes and writes the IHDR chunk. It then
 * puts filter byte 0 before each row, wraps the rows in a zlib stream of stored blocks through
 * StoredZlib, and ends with an empty IEND chunk. AppendChunk frames each chunk as length, type,
 * data and a CRC-32. AppendBigEndian writes the multi-byte numbers most significant byte first.
 */
#include "toolkit/win32/png.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// A stored block's length field has 16 bits, so longer input is split: 200000 raw bytes become
// blocks of 65535, 65535, 65535 and 3395.
constexpr std::size_t kMaxStoredBlock = 65535;

void AppendBigEndian(std::string& out, std::uint32_t value) {
  // The most significant byte goes first: 0x01020304 appends the bytes 1, 2, 3, 4.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, std::string_view type, std::string_view data) {
  AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  std::string typed(type);
  typed += data;
  png += typed;
  // The CRC covers type and data but not the length, which is why type and data are joined into
  // one string first.
  AppendBigEndian(png, Crc32(typed));
}

// A zlib stream of raw in stored blocks: no compression, so no window and no dictionary.
std::string StoredZlib(std::string_view raw) {
  std::string stream = "\x78\x01";  // deflate with a 32 KiB window, no dictionary
  std::size_t at = 0;
  // A do loop, so that empty raw still yields one final block of length 0 and the stream stays
  // complete.
  do {
    const std::size_t size = std::min(kMaxStoredBlock, raw.size() - at);
    const bool last = at + size == raw.size();
    stream += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00
    // LEN and then NLEN, its ones' complement, are written little-endian, unlike the rest of PNG:
    // 3395 (0x0D43) writes 43 0D BC F2.
    const auto length = static_cast<std::uint16_t>(size);
    const auto inverse = static_cast<std::uint16_t>(~length);
    stream += static_cast<char>(length & 0xFF);
    stream += static_cast<char>(length >> 8);
    stream += static_cast<char>(inverse & 0xFF);
    stream += static_cast<char>(inverse >> 8);
    stream.append(raw.substr(at, size));
    at += size;
  } while (at < raw.size());
  // The Adler-32 of the uncompressed bytes, big-endian, closes the zlib stream.
  AppendBigEndian(stream, Adler32(raw));
  return stream;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  // The lookup table is built once, on the first call, and shared by later calls.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  // The register starts at all ones and is inverted at the end, so leading zero bytes still change
  // the result.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view bytes) {
  constexpr std::uint32_t kModulus = 65521;
  // a starts at 1 and b sums the running a; the single byte 97 gives a = 98, b = 98, so the result
  // is 0x00620062.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

std::string EncodePng(int width, int height, std::string_view rgb) {
  // A 2x2 image needs exactly 12 bytes of rgb; 11 or 13 bytes give "".
  if (width <= 0 || height <= 0) return std::string();
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  if (rgb.size() != row_bytes * static_cast<std::size_t>(height)) return std::string();
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(width));
  AppendBigEndian(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters, no interlace
  AppendChunk(png, "IHDR", header);
  // Each row opens with its filter type, 0: none.
  std::string raw;
  // Each row is one filter byte longer, so a 2x2 image gives 14 raw bytes.
  raw.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    raw += '\0';
    raw.append(rgb.substr(static_cast<std::size_t>(row) * row_bytes, row_bytes));
  }
  AppendChunk(png, "IDAT", StoredZlib(raw));
  AppendChunk(png, "IEND", "");
  return png;
}

}  // namespace platform
