// How both toolkits turn the window's twips into pixels, and the line of the layout that
// each prints for a control: the two must agree to the byte, so they are written once.
#ifndef TOOLKIT_LAYOUT_H_
#define TOOLKIT_LAYOUT_H_

#include <string>
#include <string_view>

namespace platform {

// Twips (1/1440 inch) at dpi dots per inch, to the nearest whole pixel.
inline int Pixels(int twips, int dpi) {
  constexpr int kTwipsPerInch = 1440;
  return (twips * dpi + kTwipsPerInch / 2) / kTwipsPerInch;
}

// One line of a form's layout: "<name> <parent> <left> <top> <width> <height>\n", in pixels.
inline std::string LayoutLine(std::string_view name, std::string_view parent, int left, int top,
                              int width, int height) {
  std::string line(name);
  line.append(" ").append(parent);
  for (int number : {left, top, width, height}) line.append(" ").append(std::to_string(number));
  return line + "\n";
}

}  // namespace platform

#endif  // TOOLKIT_LAYOUT_H_
