// A colour as red, green and blue intensities from 0 to 255: the toolkits' common type.
#ifndef TOOLKIT_COLOUR_H_
#define TOOLKIT_COLOUR_H_

#include <cstdint>

namespace platform {

struct Colour {
  std::uint8_t red, green, blue;
};

}  // namespace platform

#endif  // TOOLKIT_COLOUR_H_
