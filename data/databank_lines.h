// Reading a databank line by line from its first line, as the unit's scans read one. Lines
// come as views into the reader's buffer, so a scan allocates nothing per line.
#ifndef DATA_DATABANK_LINES_H_
#define DATA_DATABANK_LINES_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace Data {

// Of a line whose first piece, just read under number, neither ends it nor holds "=":
// whether a "=" follows later in the line. Reads on to the line's first "=" or its end,
// holding none of it, then moves the reading back to where first_piece began, so that the
// line's pieces come again. nullopt when a read or the move failed; the failure stays with
// number.
std::optional<bool> LineGoesOnToEquals(int number, std::string_view first_piece);

// Hands the lines under number to head and rest, for operations that look at a line's key
// alone, in memory that does not grow with a long line: head(head, ends_line) gets each
// line's head, and rest(piece, ends_line) the pieces of the line that follow its head, if
// any. A line's head holds the line up to and including its first "=", and often more of
// it; of a line without "=" it holds the whole line or, when that is longer than the
// reader's buffer, its first piece (at least 64 KiB - 1 bytes). So a head without "=" tells
// that the line holds none, and one that does not end its line is followed by the rest of
// the line in pieces. ends_line tells whether the bytes end the line (its line ending taken
// off). Either returning false ends the scan. Only a head with a "=" that a line's first
// piece does not hold is copied (a key longer than that piece). To know which kind a long
// line is before handing on its head, the line is read ahead to its "=" or its end and then
// read again from its start.
template <typename Head, typename Rest>
void ForEachLineHead(int number, Head&& head, Rest&& rest) {
  std::string held;     // the head so far, when it spans pieces
  bool in_head = true;  // the next piece belongs to a line's head
  // Of the line at hand, once it has been read ahead: whether it holds "=".
  std::optional<bool> holds_equals;
  platform::ForEachLinePiece(number, [&](std::string_view piece, bool ends) {
    if (ends) holds_equals.reset();  // the next piece begins a line of its own
    if (!in_head) {
      in_head = ends;
      return rest(piece, ends);
    }
    bool has_equals = piece.find('=') != std::string_view::npos;
    if (held.empty() && (ends || has_equals || holds_equals == false)) {
      in_head = ends;
      return head(piece, ends);
    }
    if (held.empty() && !holds_equals) {
      // A long line whose first piece holds no "=": it comes again once read ahead.
      holds_equals = LineGoesOnToEquals(number, piece);
      return holds_equals.has_value();
    }
    held.append(piece);
    if (!ends && !has_equals) return true;
    in_head = ends;
    holds_equals.reset();
    bool go_on = head(std::string_view(held), ends);
    held.clear();
    return go_on;
  });
}

// ForEachLineHead for scans that judge a line by its key and read its value, if at all, in
// pieces: begin(head, equals) gets each line's head and where its first "=" stands in it
// (npos for a line without one, whose head is the whole line or its beginning) and returns
// whether to follow the line. Of a line followed, value(piece) gets the value after the "="
// in pieces, spaces included (of a line without "=", what follows its head), and end()
// comes after the last; end returning false ends the scan. The rest of a line not followed
// is skipped in pieces, never held.
template <typename Begin, typename Value, typename End>
void ForEachEntryValue(int number, Begin&& begin, Value&& value, End&& end) {
  bool following = false;
  ForEachLineHead(
      number,
      [&](std::string_view head, bool ends_line) {
        std::size_t equals = head.find('=');
        following = begin(head, equals);
        if (!following) return true;
        if (equals != std::string_view::npos) value(head.substr(equals + 1));
        return !ends_line || end();
      },
      [&](std::string_view piece, bool ends_line) {
        if (!following) return true;
        value(piece);
        return !ends_line || end();
      });
}

// Opens the file at path for reading under number and hands its lines to head and rest
// through ForEachLineHead. Returns whether the file could be opened; the caller closes number
// in any case.
template <typename Head, typename Rest>
bool VisitLineHeads(int number, std::string_view path, Head&& head, Rest&& rest) {
  if (!platform::Open(number, path, platform::OpenMode::kRead)) return false;
  ForEachLineHead(number, head, rest);
  return true;
}

// VisitLineHeads through ForEachEntryValue.
template <typename Begin, typename Value, typename End>
bool VisitEntryValues(int number, std::string_view path, Begin&& begin, Value&& value, End&& end) {
  if (!platform::Open(number, path, platform::OpenMode::kRead)) return false;
  ForEachEntryValue(number, begin, value, end);
  return true;
}

}  // namespace Data

#endif  // DATA_DATABANK_LINES_H_
