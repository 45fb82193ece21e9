#include "toolkit/qt/file_list.h"

#include <QMouseEvent>
#include <algorithm>
#include <optional>

#include "platform/files.h"
#include "toolkit/qt/display_text.h"

namespace platform {
FileList::FileList(QWidget* parent) : FramedList(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, &FileList::OnSelectionChanged);
}

void FileList::SetPattern(std::string_view pattern) { pattern_ = pattern; }

bool FileList::SetDirectory(std::string_view directory) {
  std::optional<std::vector<std::string>> names = ListFiles(directory, pattern_);
  if (!names) return false;
  if (directory == directory_ && *names == names_) return true;
  quiet_ = true;
  clear();
  for (const std::string& name : *names) addItem(DisplayText(name));
  quiet_ = false;
  names_ = std::move(*names);
  directory_ = directory;
  return true;
}

void FileList::Clear() {
  quiet_ = true;
  clear();
  quiet_ = false;
  names_.clear();
  directory_.clear();
}

int FileList::SelectedIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.first());
}

void FileList::OnClick(std::function<void()> handler) {
  connect(this, &FileList::Click, this, std::move(handler));
}

std::string FileList::SelectedFileName() const {
  int index = SelectedIndex();
  return index < 0 ? std::string() : names_[static_cast<std::size_t>(index)];
}

bool FileList::SelectItem(int index) {
  if (index < 0 || index >= count()) return false;
  quiet_ = true;
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  quiet_ = false;
  emit Click();
  return true;
}

bool FileList::Reselect(std::string_view name) {
  const auto found = std::find(names_.begin(), names_.end(), name);
  const int index = found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
  if (index == SelectedIndex()) return index >= 0;
  quiet_ = true;
  if (index < 0) {
    clearSelection();
  } else {
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  }
  quiet_ = false;
  return index >= 0;
}

void FileList::mousePressEvent(QMouseEvent* event) {
  // A press on the item that is already selected changes no selection, yet it is the user's
  // click on that item all the same: an application updated since can be looked at again.
  QListWidgetItem* pressed = itemAt(event->position().toPoint());
  const bool was_selected = pressed != nullptr && pressed->isSelected();
  QListWidget::mousePressEvent(event);
  if (was_selected && event->button() == Qt::LeftButton && pressed->isSelected()) emit Click();
}

void FileList::OnSelectionChanged() {
  // Only a choice of the user's raises Click here; the code's own selections raise it in
  // SelectItem, and a refill or a deselection raises none.
  if (quiet_ || SelectedIndex() < 0) return;
  emit Click();
}

}  // namespace platform
