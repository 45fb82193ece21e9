// A small PNG encoder for screenshots: 8-bit RGB, no filtering, and the image data in zlib
// stored (uncompressed) blocks, which any PNG reader takes. Byte-exact and without
// dependencies; the files are larger than a compressing encoder's.
#ifndef TOOLKIT_WIN32_PNG_H_
#define TOOLKIT_WIN32_PNG_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The PNG file of an image width x height pixels whose rgb holds the rows from the top, each
// pixel as red, green and blue bytes, with nothing between rows. "" when rgb has not exactly
// width * height * 3 bytes or a side is not positive.
std::string EncodePng(int width, int height, std::string_view rgb);

// The CRC-32 of bytes as PNG's chunks carry it (ISO 3309, reflected, polynomial 0xEDB88320).
std::uint32_t Crc32(std::string_view bytes);

// The Adler-32 checksum of bytes, which closes a zlib stream.
std::uint32_t Adler32(std::string_view bytes);

}  // namespace platform

#endif  // TOOLKIT_WIN32_PNG_H_
