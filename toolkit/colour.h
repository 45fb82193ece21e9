// A colour as both toolkits take it: red, green and blue from 0 to 255.
#ifndef TOOLKIT_COLOUR_H_
#define TOOLKIT_COLOUR_H_

#include <cstdint>

namespace platform {

struct Colour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(const Colour&, const Colour&) = default;
};

}  // namespace platform

#endif  // TOOLKIT_COLOUR_H_
