// Serial lists: numbered lists of values kept in a databank under one list key, element i
// being the entry of the list key followed by i in decimal ("Member1", "Member2", ...). The
// list runs from element 1 up to the first element whose value is empty; an element beyond
// that gap is no part of it, though the searches by containment still see it. The list is
// found in one read of the databank, with the results, files and trace lines of a walk that
// queries one element after the other; a change is made by whole databank operations.
#ifndef DATA_SERIAL_LISTS_H_
#define DATA_SERIAL_LISTS_H_

#include <cstdint>
#include <string_view>

namespace Data {

// The first index from 1 whose element has an empty value: the list's length plus 1. The
// list key is taken as passed. Each probe acts as a Query: an element whose first line has
// an empty value ends the list and leaves the databank with all its lines.
std::int32_t NextSerialIndex(std::string_view name, std::string_view list_key);

// Sets the element at NextSerialIndex to value: the list's new last element. An empty value
// adds nothing; an absent databank is created with this one line.
void AppendSerial(std::string_view name, std::string_view list_key, std::string_view value);

// Makes "key=value" the only line of element index, at the databank's end, for any value
// (an empty one too), the value written exactly as passed. The element key is the list key
// without the spaces at its ends, followed by index; the caller's index may overwrite any
// element or leave a gap. An absent databank is created with this one line.
void SimpleAddSerial(std::string_view name, std::string_view list_key, std::string_view value,
                     std::int32_t index);

// Removes value from the list without leaving a gap: the element that FindSerial finds takes
// the last element's value, and the last element goes (so the order of the values is not
// kept). Nothing changes when FindSerial finds no key, or one that is no element of the list
// (beyond a gap, or a key that merely contains the list key).
void RemoveSerial(std::string_view name, std::string_view list_key, std::string_view value);

// Removes every entry whose key contains text (without the spaces at its ends, case-blind):
// a whole list at once, and every other key that contains the text. Lines without "=" stay.
// The databank is rewritten through a swap file that replaces it only when complete; when
// the copy fails, the databank stays as it was.
void RemoveAllSerials(std::string_view name, std::string_view text);

}  // namespace Data

#endif  // DATA_SERIAL_LISTS_H_
