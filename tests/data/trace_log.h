// A Team databank test with the databank trace switched on, and a reader of the trace log.
#ifndef TESTS_DATA_TRACE_LOG_H_
#define TESTS_DATA_TRACE_LOG_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/databank.h"
#include "tests/data/team_databank.h"

namespace Data {

using Lines = std::vector<std::string>;

inline constexpr char kTraceLog[] = "c/Program/Database_IO.log";
// The sandbox's clock stands at 5 March 2026, 14:07:09.
inline constexpr char kStamp[] = "03-05-2026 14:07:09| ";

class TraceTest : public TeamDatabankTest {
 protected:
  void SetUp() override {
    TeamDatabankTest::SetUp();
    DatabankTraceOn = true;
  }

  // The texts of the log's lines, after their stamps; empties the log for the next step.
  Lines TakeTrace() {
    Lines texts;
    std::string log = sandbox_.Read(kTraceLog).value_or("");
    std::size_t at = 0;
    while (at < log.size()) {
      std::size_t end = log.find("\r\n", at);
      if (end == std::string::npos) {
        ADD_FAILURE() << "a line without CR LF: " << log.substr(at);
        break;
      }
      std::string line = log.substr(at, end - at);
      EXPECT_EQ(line.rfind(kStamp, 0), 0u) << line;
      texts.push_back(line.substr(std::string_view(kStamp).size()));
      at = end + 2;
    }
    sandbox_.Write(kTraceLog, "");
    return texts;
  }
};

}  // namespace Data

#endif  // TESTS_DATA_TRACE_LOG_H_
