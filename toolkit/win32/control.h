// The base of every control of the Win32 toolkit and of the form that holds them: one window
// handle, a name, a parent, and what the control owns (its child controls and helpers that
// have no window of their own), all deleted with it. A control is created with
// `new X(..., parent)` and belongs to parent from then on.
//
// Messages reach a control through one of two doors: the toolkit's own window class (the
// form, frames, filled rectangles) or a subclass of a standard control (list boxes,
// buttons, edits, statics). Either way they end in HandleMessage, and the notifications that
// a standard control sends its parent (WM_COMMAND) are handed back to the control itself.
#ifndef TOOLKIT_WIN32_CONTROL_H_
#define TOOLKIT_WIN32_CONTROL_H_

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Form;

// Something that a control owns and deletes with itself.
class Owned {
 public:
  virtual ~Owned() = default;
};

class Control : public Owned {
 public:
  // Deletes what the control owns, newest first, then destroys its window.
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The window handle; nullptr once the window is destroyed or when it could not be made.
  HWND Handle() const { return handle_; }

  // The control's name ("" until it is named) and its parent (nullptr for a form).
  const std::string& Name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  Control* Parent() const { return parent_; }

  // The form that holds the control, the control itself for a form.
  Form* OwningForm();

  // Places the window in pixels relative to its parent's top-left corner.
  void SetBounds(int left, int top, int width, int height);

  // The window's place in pixels relative to its parent's top-left corner (for a form, its
  // client area at 0, 0).
  RECT Bounds() const;

  // Gives the control the keyboard focus; true when it has it afterwards.
  bool SetFocus();
  bool HasFocus() const;

  // Enables or disables the control. A control that loses its enabling while it has the
  // focus passes the focus on in the form's focus order.
  void SetEnabled(bool enabled);
  bool Enabled() const;

  // Takes ownership of something without a window of its own (an option button array, a
  // file watch): it is deleted with the control.
  void Adopt(std::unique_ptr<Owned> owned);

  // The control whose window handle is window, nullptr when it is none of the toolkit's.
  static Control* FromHandle(HWND window);

 protected:
  // Joins parent's children; the window comes with Create or CreateOwnClass.
  explicit Control(Control* parent);

  // Creates the window as a child of the parent's window from a standard class (or
  // comctl32's), visible, with the form's font, and routes its messages to HandleMessage.
  // Like every child, it lies above the siblings made before it and paints nothing where
  // one made after it lies (the order of Qt's widgets), so that overlapping controls look
  // the same whichever of them paints last.
  void Create(const wchar_t* window_class, DWORD style, DWORD ex_style, std::wstring_view text);

  // Creates the window from the toolkit's own class; a child of the parent's window when
  // style has WS_CHILD, stacked and clipped as Create's, else a top-level window.
  void CreateOwnClass(DWORD style, DWORD ex_style, std::wstring_view text);

  // Every message of the window. The default hands the notifications that child windows
  // send (WM_COMMAND) to the child controls, and all else to the window's own procedure.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // The window's own procedure for the message: the standard control's or DefWindowProc.
  LRESULT CallDefault(UINT message, WPARAM wparam, LPARAM lparam);

  // A notification code that the control sent its parent in WM_COMMAND.
  virtual void OnCommand(WORD /*code*/) {}

  // The font that the control's text has: the form's unless the control sets its own.
  HFONT FormFont();

  // Deletes what the control owns, newest first, so that a control goes before the ones
  // it was built on. The destructor does it too; a form does it before its own parts go.
  void DeleteOwned();

 private:
  static LRESULT CALLBACK OwnClassProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
  // The procedure of a standard control's window, ahead of the control's own (base_procedure_).
  static LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
  // Records the handle of a window just made and ties it to this control.
  void Attach(HWND window);
  // Forgets the handle of a window that is going away.
  void Detach();
  // Puts the child window above its siblings.
  void StackOnTop();

  HWND handle_ = nullptr;
  WNDPROC base_procedure_ = nullptr;  // a standard control's own procedure
  bool own_class_ = false;
  bool destroying_ = false;  // true once it deletes what it owns, which then leave it be
  std::string name_;
  Control* parent_;
  std::vector<std::unique_ptr<Owned>> owned_;
};

// A text as the screen shows it: UTF-16 from the system's bytes (platform::WideFromBytes).
std::wstring ScreenText(std::string_view bytes);

// The text that a window holds (its caption, an edit's content), as UTF-16.
std::wstring WindowText(HWND window);

// A caption in which "&" shows as itself rather than marking a keyboard shortcut.
std::wstring PlainCaption(std::string_view bytes);

}  // namespace platform

#endif  // TOOLKIT_WIN32_CONTROL_H_
