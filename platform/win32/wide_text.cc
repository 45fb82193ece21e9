#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {
namespace {

// Converts with the code page; flags MB_ERR_INVALID_CHARS make invalid input fail.
bool Widen(std::string_view bytes, UINT code_page, DWORD flags, std::wstring* wide) {
  int size = static_cast<int>(bytes.size());
  int needed = ::MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
  if (needed <= 0) return false;
  wide->resize(static_cast<std::size_t>(needed));
  return ::MultiByteToWideChar(code_page, flags, bytes.data(), size, wide->data(), needed) ==
         needed;
}

// The system's ANSI code page, in which older programs of the family wrote their bytes.
// Not CP_ACP: kyt.exe's manifest makes UTF-8 its own ANSI code page. Asked once: it does
// not change while a program runs.
UINT SystemAnsiCodePage() {
  static const UINT code_page = [] {
    UINT asked = 0;
    int got = ::GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT,
                                LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                                reinterpret_cast<LPWSTR>(&asked), sizeof asked / sizeof(wchar_t));
    // A locale without an ANSI code page of its own gives 0, which is CP_ACP.
    return got > 0 ? asked : CP_ACP;
  }();
  return code_page;
}

}  // namespace

std::wstring WideFromBytes(std::string_view bytes) {
  std::wstring wide;
  if (bytes.empty()) return wide;
  if (Widen(bytes, CP_UTF8, MB_ERR_INVALID_CHARS, &wide)) return wide;
  if (Widen(bytes, SystemAnsiCodePage(), 0, &wide)) return wide;
  return std::wstring();
}

std::wstring WideFromAnsi(std::string_view bytes) {
  std::wstring wide;
  if (!bytes.empty()) Widen(bytes, SystemAnsiCodePage(), 0, &wide);
  return wide;
}

bool IsAnsiLeadByte(unsigned char byte) {
  return ::IsDBCSLeadByteEx(SystemAnsiCodePage(), byte) != 0;
}

std::string BytesFromWide(std::wstring_view wide) {
  std::string bytes;
  if (wide.empty()) return bytes;
  int size = static_cast<int>(wide.size());
  int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return bytes;
  bytes.resize(static_cast<std::size_t>(needed));
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

}  // namespace platform
