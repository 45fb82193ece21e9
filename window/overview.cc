// The overview panel: four rows of the current project's overview items, scrolled by Up
// and Down, and the search for the passage of a picked item in the project status text.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/text.h"
#include "window/declarations.h"
#include "window/passage.h"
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

// How much the passage search scans between two looks at the clock: positions times the
// bytes compared at each, small enough to take well under a millisecond.
constexpr std::size_t kScanWork = std::size_t{1} << 16;

// How long, in milliseconds, the passage search scans before it lets pending events run.
constexpr std::chrono::milliseconds kEventInterval{5};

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

  // The item after the rows, then each row's text and state, read in one go.
  std::vector<std::string> keys = {ItemKey("Overview", Declarations::OverviewTop + kRows)};
  for (int row = 0; row < kRows; ++row) {
    const int item = Declarations::OverviewTop + row;
    keys.push_back(ItemKey("Overview", item));
    keys.push_back(ItemKey("Overview OK", item));
  }
  const std::vector<std::string> values = ReadKeys(project_file, keys);

  over_up_->SetEnabled(Declarations::OverviewTop > 1);
  over_down_->SetEnabled(!platform::Trim(values[0]).empty());
  for (int row = 0; row < kRows; ++row) {
    const int item = Declarations::OverviewTop + row;
    // Turning a button on from here raises no Click: only the user's pick searches.
    over_point_->SetValue(row, item == Declarations::OverviewSelected);
    over_point_->SetCaption(row, values[1 + 2 * row]);
    over_check_[row]->SetValue(CheckValue(values[2 + 2 * row]));
  }
}

void Window::ClearRow(int row) {
  over_point_->SetValue(row, false);
  over_point_->SetCaption(row, "");
  over_check_[row]->SetValue(0);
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
  platform::GiveFocus(project_status_);
}

void Window::SelectPassage(int index) {
  // The passage runs from the first place where the row's caption stands (case and outer
  // spaces aside) to the first byte of the line end that ends the following line (its CR).
  // Lines end where the box shows them end, at a lone CR too, so the highlight covers the
  // two lines that the user sees. The scans run
  // a span of positions at a time; pending events run every few milliseconds and whenever
  // the search moves on a state, so other handlers may run in the middle. When one of them
  // replaces the text, or moves the selection start past the position reached, the search
  // has nothing sound left to select and ends. A scroll may give the row a new caption,
  // which the search goes on with.
  const std::uint64_t revision = project_status_->Revision();
  const std::string& text = project_status_->Text();
  const std::size_t length = text.size();
  std::string caption = over_point_->Caption(index);
  CaptionPattern pattern(caption);
  enum { kFindCaption, kFindFirstBreak, kFindSecondBreak } state = kFindCaption;
  using Clock = std::chrono::steady_clock;
  Clock::time_point events_ran = Clock::now();
  std::size_t i = 0;  // the next position to handle, counted from 0
  while (i < length) {
    const std::size_t span =
        state == kFindCaption ? kScanWork / (pattern.length + 1) + 1 : kScanWork;
    const std::size_t to = std::min(length, i + span);
    // A match moves the search one position on; a line end moves it past all its bytes.
    std::optional<std::size_t> found;
    std::size_t step = 1;
    if (state == kFindCaption) {
      found = FindCaption(text, pattern, i, to);
    } else if (const std::optional<LineBreak> line_end = FindLineBreak(text, i, to)) {
      found = line_end->at;
      step = line_end->length;
    }
    i = found.value_or(to);
    if (found) {
      const int position = static_cast<int>(i) + 1;  // from 1, as the states count
      switch (state) {
        case kFindCaption:
          project_status_->SetSelectionStart(position - 1);
          state = kFindFirstBreak;
          break;
        case kFindFirstBreak:
          state = kFindSecondBreak;
          break;
        case kFindSecondBreak: {
          // The passage takes the CR of a CR LF, as the family's search does, which still
          // shows as the end of the line's text; a line end of one byte, taken whole, would
          // show the line break selected, so the passage stops before it.
          const int end = step > 1 ? position : position - 1;
          project_status_->SetSelectionLength(end - project_status_->SelectionStart());
          return;
        }
      }
      i += step;
    } else if (Clock::now() - events_ran < kEventInterval) {
      continue;
    }
    platform::LetEventsRun();
    events_ran = Clock::now();
    if (project_status_->Revision() != revision) return;
    caption = over_point_->Caption(index);
    pattern = CaptionPattern(caption);
  }
}

}  // namespace window
