/*
 * Turns the system's bytes into screen text: it tests them as UTF-8, falls back to Latin-1, and
 * doubles each ampersand for captions.
 */
#include "toolkit/qt/display_text.h"

#include <QStringDecoder>

namespace platform {

bool IsValidUtf8(std::string_view bytes) {
  // Stateless, so nothing from an earlier call carries over into this check.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString ignored = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Only the error flag counts; the decoded text is thrown away.
  return !decoder.hasError();
}

QString DisplayText(std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), size);
  return QString::fromLatin1(bytes.data(), size);
}

QString CaptionText(std::string_view bytes) {
  return DisplayText(bytes).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace platform
