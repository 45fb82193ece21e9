// The overview panel: four rows of the current project's overview items, scrolled by Up
// and Down, and the search for the passage of a picked item in the project status text.
#include <QCoreApplication>
#include <QPushButton>
#include <cstdint>
#include <limits>
#include <string>

#include "data/databank.h"
#include "platform/text.h"
#include "platform/widgets/check_box.h"
#include "platform/widgets/file_list.h"
#include "platform/widgets/option_buttons.h"
#include "platform/widgets/text_box.h"
#include "window/declarations.h"
#include "window/window.h"

namespace window {
namespace {

// The key of item n under a prefix: "Overview3", "Overview OK-1".
std::string ItemKey(std::string_view prefix, int n) {
  return std::string(prefix) + platform::DecimalText(n);
}

// The check box value of a state word: 1 checked, 2 greyed, 0 unchecked.
int CheckValue(std::string_view state_word) {
  const std::string word = platform::UpperCase(platform::Trim(state_word));
  if (word == "DONE" || word == "YES") return 1;
  if (word == "WORKING" || word == "GRAY" || word == "NOT YET") return 2;
  return 0;
}

// True when a line break (CR LF) stands at position p (from 1) of text.
bool LineBreakAt(std::string_view text, std::size_t p) {
  return platform::Middle(text, static_cast<std::int64_t>(p), 2) == "\r\n";
}

bool FitsInt16(int value) {
  return value >= std::numeric_limits<std::int16_t>::min() &&
         value <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

void Window::OverScroll(std::int16_t change) {
  const std::string project_file =
      project_list_->Directory() + "\\" + project_list_->SelectedFileName();
  // A step past the 16-bit range fails and leaves the top where it was.
  const int top = Declarations::OverviewTop + change;
  if (FitsInt16(top)) Declarations::OverviewTop = static_cast<std::int16_t>(top);

  over_up_->setEnabled(Declarations::OverviewTop > 1);
  const std::string after_rows =
      Data::Query(project_file, ItemKey("Overview", Declarations::OverviewTop + kRows));
  over_down_->setEnabled(!platform::Trim(after_rows).empty());

  for (int row = 0; row < kRows; ++row) {
    const int item = Declarations::OverviewTop + row;
    // Turning a button on from here raises no Click: only the user's pick searches.
    over_point_->SetValue(row, item == Declarations::OverviewSelected);
    over_point_->SetCaption(row, Data::Query(project_file, ItemKey("Overview", item)));
    over_check_[row]->SetValue(CheckValue(Data::Query(project_file, ItemKey("Overview OK", item))));
  }
}

void Window::OverUpClick() { OverScroll(-1); }

void Window::OverDownClick() { OverScroll(1); }

void Window::OverPointClick(int index) {
  const int item = Declarations::OverviewTop + index;
  // An item number past the 16-bit range cannot be recorded; the pick does nothing.
  if (!FitsInt16(item)) return;
  Declarations::OverviewSelected = static_cast<std::int16_t>(item);
  SelectPassage(index);
  // The selection shows while the box has the focus.
  project_status_->setFocus();
}

void Window::SelectPassage(int index) {
  // The passage runs from the first place where the row's caption stands (case and outer
  // spaces aside) to the CR of the line break that ends the following line. Pending events
  // run after every position, so other handlers may run in the middle: when one of them
  // replaces the text, or moves the selection start past the position reached, the search
  // has nothing sound left to select and ends.
  const std::uint64_t revision = project_status_->Revision();
  const std::size_t length = project_status_->Text().size();
  enum { kFindCaption, kFindFirstBreak, kFindSecondBreak, kDone } state = kFindCaption;
  for (std::size_t p = 1; p <= length && state != kDone; ++p) {
    const std::string& text = project_status_->Text();
    switch (state) {
      case kFindCaption: {
        const std::string caption = over_point_->Caption(index);
        const auto part = platform::Middle(text, static_cast<std::int64_t>(p),
                                           static_cast<std::int64_t>(caption.size()));
        if (part && platform::EqualsIgnoreCase(platform::Trim(*part), platform::Trim(caption))) {
          project_status_->SetSelectionStart(static_cast<int>(p) - 1);
          state = kFindFirstBreak;
        }
        break;
      }
      case kFindFirstBreak:
        if (LineBreakAt(text, p)) state = kFindSecondBreak;
        break;
      case kFindSecondBreak:
        if (LineBreakAt(text, p)) {
          const int selected = static_cast<int>(p) - project_status_->SelectionStart();
          if (!project_status_->SetSelectionLength(selected)) return;
          state = kDone;
        }
        break;
      case kDone:
        break;
    }
    QCoreApplication::processEvents();
    if (project_status_->Revision() != revision) return;
  }
}

}  // namespace window
