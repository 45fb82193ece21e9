// How the system's texts, which are bytes, are shown on screen.
#ifndef TOOLKIT_QT_DISPLAY_TEXT_H_
#define TOOLKIT_QT_DISPLAY_TEXT_H_

#include <QString>
#include <string_view>

namespace platform {

// The text decoded as UTF-8 when it is valid UTF-8, else as Latin-1, so that every byte
// shows as some character and nothing is dropped.
QString DisplayText(std::string_view bytes);

// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The text as a button's caption shows it: "&" is a plain character there, never the mark
// of a keyboard shortcut.
QString CaptionText(std::string_view bytes);

}  // namespace platform

#endif  // TOOLKIT_QT_DISPLAY_TEXT_H_
