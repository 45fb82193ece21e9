// A file list: the names of the files in one directory that match a pattern, one of which
// the user or the code can select. While it has the keyboard focus, a solid frame marks
// the current item (the whole list when it is empty), plain to see on a selected item too.
#ifndef TOOLKIT_QT_FILE_LIST_H_
#define TOOLKIT_QT_FILE_LIST_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/qt/framed_list.h"

namespace platform {

class FileList : public FramedList {
  Q_OBJECT

 public:
  // An empty list with no directory and the pattern "*".
  explicit FileList(QWidget* parent = nullptr);

  // The pattern that names must match ("*" any run, "?" any one character, letters in
  // either case). Takes effect with the next SetDirectory.
  void SetPattern(std::string_view pattern);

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

  // Selects item index and raises Click, as a user's choice of the item does. Fails, with
  // no Click, when the list has no such item.
  bool SelectItem(int index);

  // Selects the item of that name without raising Click, as it was before the list was read
  // again. Fails, selecting nothing, when no item has that name.
  bool Reselect(std::string_view name);

  // Runs handler at every Click.
  void OnClick(std::function<void()> handler);

 signals:
  // The user chose an item (by mouse or keyboard) or clicked on one, also on the item that
  // was already selected, or SelectItem selected one.
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void OnSelectionChanged();

  std::string directory_;
  std::string pattern_ = "*";
  std::vector<std::string> names_;
  bool quiet_ = false;  // true while the code changes the items or the selection
};

}  // namespace platform

#endif  // TOOLKIT_QT_FILE_LIST_H_
