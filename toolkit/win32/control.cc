#include "toolkit/win32/control.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/win32/wide_text.h"
#include "toolkit/win32/form.h"

namespace platform {
namespace {

constexpr wchar_t kOwnClassName[] = L"PathwardenControl";

// The control of each window that one has, for the process's windows, all of which live on
// one thread. A table of our own rather than a window property or a subclass of the common
// controls': each of those is a call into the window system, and under Wine a round trip to
// its server, for every message that a control handles.
std::unordered_map<HWND, Control*>& ControlsByWindow() {
  static std::unordered_map<HWND, Control*> controls;
  return controls;
}

// The identifier of the next child window: unique in the process, so that the dialog
// manager's look-ups by identifier find one window.
int NextChildId() {
  static int next = 1000;
  return next++;
}

// Registers the toolkit's own window class once: the background of dialogs, an arrow.
void RegisterOwnClass(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kOwnClassName;
    return ::RegisterClassExW(&window_class) != 0;
  }();
  (void)registered;
}

}  // namespace

Control::Control(Control* parent) : parent_(parent) {
  if (parent_ != nullptr) parent_->owned_.emplace_back(this);
}

Control::~Control() {
  DeleteOwned();
  if (handle_ != nullptr) ::DestroyWindow(handle_);
  // A control deleted by its user, rather than by its parent, leaves the parent's list.
  if (parent_ != nullptr && !parent_->destroying_) {
    auto& siblings = parent_->owned_;
    auto found =
        std::find_if(siblings.begin(), siblings.end(), [this](const std::unique_ptr<Owned>& owned) {
          return owned.get() == static_cast<Owned*>(this);
        });
    if (found != siblings.end()) {
      found->release();
      siblings.erase(found);
    }
  }
}

void Control::DeleteOwned() {
  destroying_ = true;
  while (!owned_.empty()) {
    std::unique_ptr<Owned> last = std::move(owned_.back());
    owned_.pop_back();
    last.reset();
  }
}

Form* Control::OwningForm() {
  Control* control = this;
  while (control->parent_ != nullptr) control = control->parent_;
  return dynamic_cast<Form*>(control);
}

void Control::SetBounds(int left, int top, int width, int height) {
  ::SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Control::Bounds() const {
  RECT rect = {};
  if (parent_ == nullptr) {
    ::GetClientRect(handle_, &rect);
    return rect;
  }
  ::GetWindowRect(handle_, &rect);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool Control::SetFocus() {
  if (handle_ != nullptr) ::SetFocus(handle_);
  return HasFocus();
}

bool Control::HasFocus() const { return handle_ != nullptr && ::GetFocus() == handle_; }

void Control::SetEnabled(bool enabled) {
  if (enabled == Enabled()) return;
  const bool had_focus = HasFocus();
  ::EnableWindow(handle_, enabled ? TRUE : FALSE);
  Form* form = OwningForm();
  if (!enabled && had_focus && form != nullptr) form->MoveFocus(this, /*forward=*/true);
}

bool Control::Enabled() const { return handle_ != nullptr && ::IsWindowEnabled(handle_) != 0; }

void Control::Adopt(std::unique_ptr<Owned> owned) { owned_.push_back(std::move(owned)); }

Control* Control::FromHandle(HWND window) {
  const auto found = ControlsByWindow().find(window);
  return found == ControlsByWindow().end() ? nullptr : found->second;
}

void Control::Create(const wchar_t* window_class, DWORD style, DWORD ex_style,
                     std::wstring_view text) {
  const std::wstring caption(text);
  HWND parent = parent_ != nullptr ? parent_->Handle() : nullptr;
  if (parent == nullptr) return;
  HWND window = ::CreateWindowExW(
      ex_style, window_class, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0,
      0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextChildId())),
      ::GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return;
  Attach(window);
  base_procedure_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProcedure)));
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
  StackOnTop();
}

void Control::StackOnTop() {
  ::SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Control::CreateOwnClass(DWORD style, DWORD ex_style, std::wstring_view text) {
  RegisterOwnClass(OwnClassProcedure);
  own_class_ = true;
  const std::wstring caption(text);
  const bool child = (style & WS_CHILD) != 0;
  if (child) style |= WS_CLIPSIBLINGS;
  HWND parent = child && parent_ != nullptr ? parent_->Handle() : nullptr;
  if (child && parent == nullptr) return;
  const int place = child ? 0 : CW_USEDEFAULT;
  HMENU id = child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextChildId())) : nullptr;
  ::CreateWindowExW(ex_style, kOwnClassName, caption.c_str(), style, place, place, place, place,
                    parent, id, ::GetModuleHandleW(nullptr), this);
  if (child && handle_ != nullptr) {
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
    StackOnTop();
  }
}

LRESULT Control::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // Only the form closes. A multi-line edit asks its parent to close when Escape is pressed
  // in it, as in a dialog; a frame would otherwise go away with its controls.
  if (message == WM_CLOSE && parent_ != nullptr) return 0;
  if (message == WM_COMMAND && lparam != 0) {
    Control* child = FromHandle(reinterpret_cast<HWND>(lparam));
    if (child != nullptr && child != this) {
      child->OnCommand(HIWORD(wparam));
      return 0;
    }
  }
  return CallDefault(message, wparam, lparam);
}

LRESULT Control::CallDefault(UINT message, WPARAM wparam, LPARAM lparam) {
  if (own_class_) return ::DefWindowProcW(handle_, message, wparam, lparam);
  return ::CallWindowProcW(base_procedure_, handle_, message, wparam, lparam);
}

HFONT Control::FormFont() {
  Form* form = OwningForm();
  if (form != nullptr && form->Font() != nullptr) return form->Font();
  return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

LRESULT CALLBACK Control::OwnClassProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  auto* control = reinterpret_cast<Control*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    control = static_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->Attach(window);
  }
  if (control == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    const LRESULT result = ::DefWindowProcW(window, message, wparam, lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    control->Detach();
    return result;
  }
  return control->HandleMessage(message, wparam, lparam);
}

LRESULT CALLBACK Control::SubclassProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  Control* control = FromHandle(window);
  if (control == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // The last message of the window: the standard control still sees it, its control no more.
    const WNDPROC base = control->base_procedure_;
    control->Detach();
    return ::CallWindowProcW(base, window, message, wparam, lparam);
  }
  return control->HandleMessage(message, wparam, lparam);
}

void Control::Attach(HWND window) {
  handle_ = window;
  ControlsByWindow()[window] = this;
}

void Control::Detach() {
  if (handle_ != nullptr) ControlsByWindow().erase(handle_);
  handle_ = nullptr;
}

std::wstring ScreenText(std::string_view bytes) { return WideFromBytes(bytes); }

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring PlainCaption(std::string_view bytes) {
  std::wstring shown;
  for (wchar_t unit : WideFromBytes(bytes)) {
    shown += unit;
    if (unit == L'&') shown += L'&';
  }
  return shown;
}

}  // namespace platform
