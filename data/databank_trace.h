// The databank trace: a diagnostic log, "Database_IO.log" in the program's own directory,
// in which the databank operations record what they did while DatabankTraceOn is true.
#ifndef DATA_DATABANK_TRACE_H_
#define DATA_DATABANK_TRACE_H_

#include <string>
#include <string_view>

namespace Data {

// The trace log's full path: the program's own directory, "\Database_IO.log".
std::string DatabankTraceLog();

// Appends one line to the trace log: the date text, a space, the time text, "| " and text.
// A line that cannot be written is lost without effect. Does not look at the switch.
void WriteDatabankTrace(std::string_view text);

// The opening of most trace texts: "Database ", the databank name as the caller passed it,
// " serial " and a file number (0 for a number that the operation never took).
std::string DatabankSerial(std::string_view name, int number);

// The line of a Query that read the databank under number and returns value. The serial
// lists write it too, for every element that their one read stands in for.
void TraceQuery(std::string_view name, int number, std::string_view key, std::string_view value);

// The line of a FindSerial that read the databank under number and found key.
void TraceFindSerial(std::string_view name, int number, std::string_view key);

}  // namespace Data

#endif  // DATA_DATABANK_TRACE_H_
