/*
 * A FramedList whose Qt sorting places each added item, decoded for display, in order.
 */
#include "toolkit/qt/sorted_list.h"

#include "toolkit/qt/display_text.h"

namespace platform {

SortedList::SortedList(QWidget* parent) : FramedList(parent) { setSortingEnabled(true); }

void SortedList::AddItem(std::string_view item) { addItem(DisplayText(item)); }

}  // namespace platform
