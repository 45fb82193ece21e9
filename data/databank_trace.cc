/*
 * Writes the databank trace: each line is appended to the log, which is then closed again, and the
 * last outcome is kept as it stood, so tracing never changes what an operation reports.
 */
#include "data/databank_trace.h"

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/text.h"

namespace Data {

std::string DatabankTraceLog() { return platform::ProgramDirectory() + "\\Database_IO.log"; }

void WriteDatabankTrace(std::string_view text) {
  platform::KeepLastOutcome kept;  // the trace is no part of the operation's outcome
  int number = platform::FreeFile();
  if (platform::Open(number, DatabankTraceLog(), platform::OpenMode::kAppend)) {
    platform::WriteLine(number, platform::StampedLine(text));
  }
  // Close runs whether or not the open succeeded.
  platform::Close(number);
}

std::string DatabankSerial(std::string_view name, int number) {
  // For name "Cfg" and number 3 this gives "Database Cfg serial 3".
  return "Database " + std::string(name) + " serial " + platform::DecimalText(number);
}

void TraceQuery(std::string_view name, int number, std::string_view key, std::string_view value) {
  WriteDatabankTrace(DatabankSerial(name, number) + " Query [" + std::string(key) + "] ==>> [" +
                     std::string(value) + "]");
}

void TraceFindSerial(std::string_view name, int number, std::string_view key) {
  WriteDatabankTrace(DatabankSerial(name, number) + " FindSerial ==>> [" + std::string(key) + "]");
}

}  // namespace Data
