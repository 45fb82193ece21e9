// How the system's byte strings cross the Windows API, which speaks UTF-16.
//
// Bytes that are valid UTF-8 are read as UTF-8; any other bytes are read in the system's
// ANSI code page, as a Windows program of the family that knows no UTF-8 would have meant
// them.
// UTF-16 from Windows always comes back as UTF-8, which holds every character.
#ifndef PLATFORM_WIN32_WIDE_TEXT_H_
#define PLATFORM_WIN32_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace platform {

// The UTF-16 form of bytes: UTF-8 when they are valid UTF-8, else the system's ANSI code
// page.
std::wstring WideFromBytes(std::string_view bytes);

// The UTF-16 form of bytes read in the system's ANSI code page, whatever they are.
std::wstring WideFromAnsi(std::string_view bytes);

// True when byte opens a character of two bytes in the system's ANSI code page (never in a
// code page of one byte a character).
bool IsAnsiLeadByte(unsigned char byte);

// The UTF-8 form of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string BytesFromWide(std::wstring_view wide);

}  // namespace platform

#endif  // PLATFORM_WIN32_WIDE_TEXT_H_
