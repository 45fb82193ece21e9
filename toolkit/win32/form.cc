#include "toolkit/win32/form.h"

#include <commctrl.h>

#include <cmath>
#include <utility>

#include "platform/win32/wide_text.h"
#include "toolkit/layout.h"

namespace platform {
namespace {

constexpr int kPointsPerInch = 72;

// A fixed single border with minimise and close buttons and no maximise button.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Tab and the arrows step into frames, whose children are controls of the form too.
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// The system's message font at points points for a device of dpi pixels per inch down.
HFONT MessageFont(double points, int dpi) {
  LOGFONTW font = {};
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font = metrics.lfMessageFont;
  } else {
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  }
  font.lfHeight = -static_cast<LONG>(std::lround(points * dpi / kPointsPerInch));
  font.lfWidth = 0;
  return ::CreateFontIndirectW(&font);
}

// Hands a message to the form that it belongs to, then to the window it is for.
void DispatchOne(MSG& message) {
  HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  auto* form = dynamic_cast<Form*>(Control::FromHandle(root));
  if (form != nullptr) {
    if (form->PreTranslate(message)) return;
    // Space and the arrows among controls, as in a dialog.
    if (::IsDialogMessageW(root, &message)) return;
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

// The handles that the event loop waits for, and what each runs when signalled.
struct Wait {
  HANDLE handle;
  std::function<void()> signalled;
};
std::vector<Wait> waits;

// The handles, for MsgWaitForMultipleObjects, which takes one place for the messages.
constexpr std::size_t kMaxWaits = MAXIMUM_WAIT_OBJECTS - 1;

// Runs what each signalled handle asks for, once.
void RunSignalled() {
  // A run may stop or start waits: each handle is looked up again before it runs.
  std::vector<HANDLE> handles;
  for (const Wait& wait : waits) handles.push_back(wait.handle);
  for (HANDLE handle : handles) {
    if (::WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) continue;
    for (const Wait& wait : waits) {
      if (wait.handle != handle) continue;
      const std::function<void()> signalled = wait.signalled;
      signalled();
      break;
    }
  }
}

}  // namespace

Form::Form(std::string_view name, std::string_view caption, int width, int height, double points)
    : Control(nullptr) {
  SetName(name);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  CreateOwnClass(kFormStyle, kFormExStyle, ScreenText(caption));
  if (Handle() == nullptr) return;
  HDC dc = ::GetDC(Handle());
  dpi_x_ = ::GetDeviceCaps(dc, LOGPIXELSX);
  dpi_y_ = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(Handle(), dc);
  font_ = MessageFont(points, dpi_y_);
  ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  const int client_width = PixelsX(width);
  const int client_height = PixelsY(height);
  RECT outer = {0, 0, client_width, client_height};
  ::AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  ::SetWindowPos(Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A caption that the system draws taller than it reckons is made up for once.
  RECT client = {};
  ::GetClientRect(Handle(), &client);
  const int more_x = client_width - client.right;
  const int more_y = client_height - client.bottom;
  if (more_x != 0 || more_y != 0) {
    ::SetWindowPos(Handle(), nullptr, 0, 0, outer.right - outer.left + more_x,
                   outer.bottom - outer.top + more_y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

Form::~Form() {
  // A control that goes while it has the focus hands it to the form, which would pass it on
  // along the focus order: the order forgets the controls before they go.
  focus_order_.clear();
  placed_.clear();
  last_focus_ = nullptr;
  // The controls and helpers go while the timers they may stop are still there, and the
  // windows before the font that they show their text in.
  DeleteOwned();
  if (Handle() != nullptr) ::DestroyWindow(Handle());
  if (font_ != nullptr) ::DeleteObject(font_);
}

int Form::PixelsX(int twips) const { return Pixels(twips, dpi_x_); }

int Form::PixelsY(int twips) const { return Pixels(twips, dpi_y_); }

void Form::Place(Control* control, std::string_view name, int left, int top, int width,
                 int height) {
  control->SetName(name);
  control->SetBounds(PixelsX(left), PixelsY(top), PixelsX(width), PixelsY(height));
  for (Control* placed : placed_) {
    if (placed == control) return;
  }
  placed_.push_back(control);
}

void Form::SetCaption(std::string_view caption) {
  ::SetWindowTextW(Handle(), ScreenText(caption).c_str());
}

std::string Form::Caption() const { return BytesFromWide(WindowText(Handle())); }

void Form::Show() {
  ::ShowWindow(Handle(), SW_SHOWNORMAL);
  // The first ShowWindow of a program may take the state its starter asked for instead.
  if (::IsIconic(Handle()) || ::IsZoomed(Handle())) ::ShowWindow(Handle(), SW_RESTORE);
  ::UpdateWindow(Handle());
}

bool Form::Close() {
  if (Handle() == nullptr) return false;
  ::SendMessageW(Handle(), WM_CLOSE, 0, 0);
  return true;
}

void Form::SetFocusOrder(const std::vector<Control*>& order) { focus_order_ = order; }

bool Form::MoveFocus(Control* from, bool forward) {
  const int count = static_cast<int>(focus_order_.size());
  int at = forward ? -1 : count;
  for (int i = 0; i < count; ++i) {
    if (focus_order_[static_cast<std::size_t>(i)] == from) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    const int index = ((forward ? at + step : at - step) % count + count) % count;
    Control* next = focus_order_[static_cast<std::size_t>(index)];
    HWND window = next->Handle();
    if (window != nullptr && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
      return next->SetFocus();
    }
  }
  return false;
}

std::string Form::Layout() const {
  const auto line = [](const Control& control) {
    const RECT place = control.Bounds();
    const Control* parent = control.Parent();
    return LayoutLine(control.Name(), parent != nullptr ? parent->Name() : "-", place.left,
                      place.top, place.right - place.left, place.bottom - place.top);
  };
  std::string layout = line(*this);
  for (const Control* control : placed_) layout += line(*control);
  return layout;
}

Control* Form::Find(std::string_view name) const {
  for (Control* control : placed_) {
    if (control->Name() == name) return control;
  }
  return nullptr;
}

UINT_PTR Form::StartTimer(int interval_ms, std::function<void()> tick) {
  // Without its window the form has no timer of its own: SetTimer would make one of the
  // thread's, under another number, which nothing could stop.
  if (Handle() == nullptr) return 0;
  const UINT_PTR id = next_timer_++;
  if (::SetTimer(Handle(), id, static_cast<UINT>(interval_ms), nullptr) == 0) return 0;
  timers_[id] = std::move(tick);
  return id;
}

void Form::StopTimer(UINT_PTR id) {
  if (timers_.erase(id) != 0) ::KillTimer(Handle(), id);
}

bool Form::PreTranslate(const MSG& message) {
  if (message.message != WM_KEYDOWN || focus_order_.empty() || KeyDown(VK_CONTROL) ||
      KeyDown(VK_MENU)) {
    return false;
  }
  bool forward = true;
  switch (message.wParam) {
    case VK_TAB:
      forward = !KeyDown(VK_SHIFT);
      break;
    case VK_UP:
    case VK_LEFT:
      forward = false;
      [[fallthrough]];
    case VK_DOWN:
    case VK_RIGHT: {
      // The arrows belong to a control that takes them (a text box, a list); on a button
      // they move the focus as Tab does, as on Qt's buttons, whatever the stacking order
      // that the dialog manager's arrows would follow.
      MSG key = message;
      const LRESULT wants = ::SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam,
                                           reinterpret_cast<LPARAM>(&key));
      if ((wants & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) != 0) return false;
      break;
    }
    default:
      return false;
  }
  // The ordered control that holds the focus, or none.
  Control* from = nullptr;
  for (HWND window = ::GetFocus(); window != nullptr && window != Handle();
       window = ::GetParent(window)) {
    Control* control = FromHandle(window);
    for (Control* ordered : focus_order_) {
      if (ordered == control) from = control;
    }
    if (from != nullptr) break;
  }
  MoveFocus(from, forward);
  return true;
}

LRESULT Form::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      RunClosing();
      ::DestroyWindow(Handle());
      ::PostQuitMessage(0);
      return 0;
    case WM_ENDSESSION:
      // The process may end as soon as this returns.
      if (wparam != FALSE) RunClosing();
      return 0;
    case WM_TIMER: {
      auto found = timers_.find(wparam);
      if (found == timers_.end()) break;
      // The tick may stop its own timer.
      const std::function<void()> tick = found->second;
      tick();
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(Handle(), focus)) last_focus_ = focus;
        return 0;
      }
      if (HIWORD(wparam) != 0) return 0;  // minimised: no control takes the focus
      [[fallthrough]];
    case WM_SETFOCUS:
      // The focus goes back to the control that had it, else to the first in the order.
      if (last_focus_ != nullptr && ::IsWindow(last_focus_) && ::IsChild(Handle(), last_focus_)) {
        ::SetFocus(last_focus_);
      } else if (!focus_order_.empty()) {
        MoveFocus(nullptr, /*forward=*/true);
      }
      return 0;
    default:
      break;
  }
  return Control::HandleMessage(message, wparam, lparam);
}

void Form::RunClosing() {
  if (closing_ran_) return;
  closing_ran_ = true;
  Closing();
}

void UseScreenPixels() { ::SetProcessDPIAware(); }

void GiveFocus(Control* control) { control->SetFocus(); }

bool WaitFor(HANDLE handle, std::function<void()> signalled) {
  if (waits.size() >= kMaxWaits) return false;
  waits.push_back({handle, std::move(signalled)});
  return true;
}

void StopWaitingFor(HANDLE handle) {
  std::erase_if(waits, [handle](const Wait& wait) { return wait.handle == handle; });
}

void LetEventsRun() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchOne(message);
  }
  RunSignalled();
}

int RunEventLoop() {
  MSG message;
  for (;;) {
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      DispatchOne(message);
    }
    RunSignalled();
    std::vector<HANDLE> handles;
    for (const Wait& wait : waits) handles.push_back(wait.handle);
    // Asleep until a message comes or a handle is signalled.
    ::MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(), INFINITE,
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace platform
