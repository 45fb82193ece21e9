// What an array of option buttons does on either toolkit: at most one button of the group
// is on, and the code sets the buttons and their captions by index. The buttons are the
// toolkit's own; they offer SetChecked, On, SetCaption and Caption.
#ifndef TOOLKIT_OPTION_GROUP_H_
#define TOOLKIT_OPTION_GROUP_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

template <typename OptionButton>
class OptionGroup {
 public:
  int Count() const { return static_cast<int>(buttons_.size()); }
  OptionButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }

  // Turns button index on, and with it every other button off, or turns it off. Raises no
  // click. Fails for an index outside the array.
  bool SetValue(int index, bool on) {
    if (!Holds(index)) return false;
    if (on) TurnOthersOff(index);
    Button(index)->SetChecked(on);
    return true;
  }

  // True when button index is on.
  bool Value(int index) const { return Holds(index) && Button(index)->On(); }

  // Sets and gets the caption of button index; an index outside the array fails or gives "".
  bool SetCaption(int index, std::string_view caption) {
    if (!Holds(index)) return false;
    Button(index)->SetCaption(caption);
    return true;
  }
  std::string Caption(int index) const {
    return Holds(index) ? Button(index)->Caption() : std::string();
  }

 protected:
  void Add(OptionButton* button) { buttons_.push_back(button); }

  // The user picked button index, which is on: every other goes off.
  void TurnOthersOff(int index) {
    for (int other = 0; other < Count(); ++other) {
      if (other != index) Button(other)->SetChecked(false);
    }
  }

 private:
  bool Holds(int index) const { return index >= 0 && index < Count(); }

  std::vector<OptionButton*> buttons_;
};

}  // namespace platform

#endif  // TOOLKIT_OPTION_GROUP_H_
