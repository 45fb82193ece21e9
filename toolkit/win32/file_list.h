// A file list: the names of the files in one directory that match a pattern, one of which
// the user or the code can select. While it has the keyboard focus, a solid frame marks the
// current item (the whole list when it is empty), plain to see on a selected item too.
#ifndef TOOLKIT_WIN32_FILE_LIST_H_
#define TOOLKIT_WIN32_FILE_LIST_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/win32/control.h"

namespace platform {

class FileList : public Control {
 public:
  // An empty list with no directory and the pattern "*".
  explicit FileList(Control* parent);

  // The pattern that names must match ("*" any run, "?" any one character, letters in
  // either case). Takes effect with the next SetDirectory.
  void SetPattern(std::string_view pattern) { pattern_ = pattern; }

  // Lists the files of directory (a Windows path) that match the pattern, sorted without
  // regard to case, with none selected; when the list shows exactly these names of this
  // directory already, it stays as it is, selection included. Fails when the directory does
  // not exist or cannot be listed, and then leaves the list and its directory as they were.
  bool SetDirectory(std::string_view directory);

  // The directory exactly as last set, "" before the first.
  const std::string& Directory() const { return directory_; }

  // Empties the list and forgets its directory.
  void Clear();

  // The names listed, without directory, in the list's order.
  const std::vector<std::string>& FileNames() const { return names_; }

  // The selected file's name, without directory; "" when none is selected.
  std::string SelectedFileName() const;

  // The selected item's index from 0, -1 when none is selected.
  int SelectedIndex() const;

  // Selects item index and raises the click, as a user's choice of the item does. Fails,
  // with no click, when the list has no such item.
  bool SelectItem(int index);

  // Selects the item of that name without raising the click, as it was before the list was
  // read again. Fails, selecting nothing, when no item has that name.
  bool Reselect(std::string_view name);

  // What runs when the user chooses an item (by mouse or keyboard) or clicks on one, also on
  // the item that was selected already, or SelectItem selects one. Replaces the one before.
  void OnClick(std::function<void()> on_click) { on_click_ = std::move(on_click); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnCommand(WORD code) override;

 private:
  // Shows the item at index (-1: none) as selected without a click.
  void ShowSelected(int index);
  // Draws the focus frame over what the list box painted.
  void PaintFocusFrame();
  void Click();

  std::string directory_;
  std::string pattern_ = "*";
  std::vector<std::string> names_;
  std::function<void()> on_click_;
  int last_index_ = -1;  // the selection as last known, to tell a change from a repeat
  bool quiet_ = false;   // true while the list box's own notifications are not the user's
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_FILE_LIST_H_
