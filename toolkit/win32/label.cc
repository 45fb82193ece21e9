#include "toolkit/win32/label.h"

#include <commctrl.h>

#include <cmath>

#include "platform/win32/wide_text.h"
#include "toolkit/win32/form.h"

namespace platform {
namespace {

constexpr int kPointsPerInch = 72;

// The description of the label's one tool: the label's whole window, found by its handle,
// watched through a subclass. The size of the first version of the structure, which every
// version of the common controls takes.
TTTOOLINFOW ToolInfo(HWND label, wchar_t* text) {
  TTTOOLINFOW info = {};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = ::GetParent(label);
  info.uId = reinterpret_cast<UINT_PTR>(label);
  info.lpszText = text;
  return info;
}

}  // namespace

Label::Label(Control* parent) : Control(parent) {
  // SS_NOTIFY: the label takes the mouse, so that the tooltip sees it come.
  Create(L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, L"");
}

Label::~Label() {
  // The tooltip belongs to the form's window, which may outlive the label.
  if (tool_tip_window_ != nullptr && ::IsWindow(tool_tip_window_)) {
    ::DestroyWindow(tool_tip_window_);
  }
  if (Handle() != nullptr) ::DestroyWindow(Handle());
  if (font_ != nullptr) ::DeleteObject(font_);
}

void Label::SetCaption(std::string_view caption) {
  // A label repaints at every caption it is given, also its own.
  if (caption == caption_) return;
  caption_ = caption;
  ::SetWindowTextW(Handle(), ScreenText(caption).c_str());
}

void Label::SetToolTipText(std::string_view text) {
  if (text == tool_tip_) return;
  tool_tip_ = text;
  if (Handle() == nullptr) return;
  if (tool_tip_window_ == nullptr) {
    if (text.empty()) return;
    tool_tip_window_ = ::CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        ::GetAncestor(Handle(), GA_ROOT), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (tool_tip_window_ == nullptr) return;
    // Long texts wrap at spaces within the width of kToolTipWidth average characters.
    HDC dc = ::GetDC(tool_tip_window_);
    HGDIOBJ old_font = ::SelectObject(
        dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(tool_tip_window_, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old_font);
    ::ReleaseDC(tool_tip_window_, dc);
    ::SendMessageW(tool_tip_window_, TTM_SETMAXTIPWIDTH, 0, metrics.tmAveCharWidth * kToolTipWidth);
  }
  std::wstring shown = ScreenText(text);
  TTTOOLINFOW info = ToolInfo(Handle(), shown.data());
  ::SendMessageW(tool_tip_window_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  if (!text.empty())
    ::SendMessageW(tool_tip_window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

std::string Label::ShownToolTip() const {
  if (tool_tip_window_ == nullptr ||
      ::SendMessageW(tool_tip_window_, TTM_GETTOOLCOUNT, 0, 0) == 0) {
    return std::string();
  }
  // TTM_GETTEXT gives at most 80 characters unless asked for more (comctl32 6).
  std::wstring text(tool_tip_.size() + 80, L'\0');
  TTTOOLINFOW info = ToolInfo(Handle(), text.data());
  ::SendMessageW(tool_tip_window_, TTM_GETTEXTW, static_cast<WPARAM>(text.size()),
                 reinterpret_cast<LPARAM>(&info));
  text.resize(std::wcslen(text.c_str()));
  return BytesFromWide(text);
}

void Label::SetFont(std::string_view family, double points, bool bold) {
  Form* form = OwningForm();
  const int dpi = form != nullptr ? form->DpiY() : 96;
  const std::wstring face = WideFromBytes(family);
  HFONT font = ::CreateFontW(-static_cast<int>(std::lround(points * dpi / kPointsPerInch)), 0, 0, 0,
                             bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.substr(0, LF_FACESIZE - 1).c_str());
  ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) ::DeleteObject(font_);
  font_ = font;
}

void Label::AlignRight() {
  LONG_PTR style = ::GetWindowLongPtrW(Handle(), GWL_STYLE);
  style = (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_RIGHT;
  ::SetWindowLongPtrW(Handle(), GWL_STYLE, style);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

}  // namespace platform
