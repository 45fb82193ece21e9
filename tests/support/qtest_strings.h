// How Qt Test prints the system's texts when a comparison fails: byte strings with their
// control characters escaped (CR LF shows as \r\n), and lists of them.
#ifndef TESTS_SUPPORT_QTEST_STRINGS_H_
#define TESTS_SUPPORT_QTEST_STRINGS_H_

#include <QByteArray>
#include <QTest>
#include <string>
#include <vector>

namespace QTest {

template <>
inline char* toString(const std::string& text) {
  return toPrettyCString(text.data(), static_cast<qsizetype>(text.size()));
}

template <>
inline char* toString(const std::vector<std::string>& texts) {
  QByteArray joined = "{";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    char* one = toString(texts[i]);
    joined += (i == 0 ? "" : ", ") + QByteArray(one);
    delete[] one;
  }
  return qstrdup(joined + "}");
}

}  // namespace QTest

#endif  // TESTS_SUPPORT_QTEST_STRINGS_H_
