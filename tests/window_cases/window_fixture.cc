/*
 * Builds each window test's setting. Free helpers turn lines and items into CR LF text. The
 * fixture resets library and unit state both when built and when destroyed, writes files into its
 * sandbox under c/Program and c/Temp, and owns the single window. Start is Create followed by
 * Load, so a second Start replaces the window. Controls are found by name with a checked cast.
 */
#include "tests/window_cases/window_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "platform/text.h"
#include "tests/support/library_fixture.h"
#include "window/declarations.h"

namespace window_test {

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string ProjectFile(const std::vector<Item>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Keys are numbered from 1, so items[0] becomes Overview1 and Overview OK1.
    const std::string n = platform::DecimalText(static_cast<std::int64_t>(i) + 1);
    // An empty text or state leaves its key out, so the number still advances over the gap.
    if (!items[i].text.empty()) text += "Overview" + n + "=" + items[i].text + "\r\n";
    if (!items[i].state.empty()) text += "Overview OK" + n + "=" + items[i].state + "\r\n";
  }
  return text;
}

std::vector<Item> NumberedItems(int count) {
  std::vector<Item> items;
  for (int n = 1; n <= count; ++n) items.push_back({"Item " + std::to_string(n), "DONE"});
  return items;
}

WindowFixture::WindowFixture() {
  sandbox::ResetLibraryState();
  Declarations::ResetUnitState();
}

WindowFixture::~WindowFixture() {
  // The window is destroyed first, so the resets below follow anything its destruction does.
  window_.reset();
#if defined(_WIN32)
  // A window that closed left a quit request for the event loop, which would end every
  // LetEventsRun of the next test's window at once.
  MSG quit;
  while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
#endif
  // Resetting again on the way out leaves nothing behind for whatever runs next.
  sandbox::ResetLibraryState();
  Declarations::ResetUnitState();
}

void WindowFixture::WriteBesideProgram(std::string_view relative, std::string_view bytes) {
  sandbox_.Write("c/Program/" + std::string(relative), bytes);
}

void WindowFixture::WriteProject(std::string_view name, const std::vector<Item>& items,
                                 const char* status, bool folder) {
  WriteBesideProgram(std::string(name) + ".Project", ProjectFile(items));
  // Without a folder, neither the folder nor a status text is written.
  if (!folder) return;
  sandbox_.MakeDirectory("c/Program/" + std::string(name));
  // A null status leaves the folder without a status file, while "" writes an empty one.
  if (status != nullptr) WriteBesideProgram(std::string(name) + "/Project status.txt", status);
}

std::string WindowFixture::StatusDatabank() const {
  return sandbox_.Read("c/Temp/STATUS").value_or("");
}

window::Window& WindowFixture::Create() {
  // Assigning a new window destroys any window made before.
  window_ = std::make_unique<window::Window>();
  return *window_;
}

window::Window& WindowFixture::Start() {
  Create();
  window_->Load();
  return *window_;
}

bool WindowFixture::LetEventsRunUntil(const std::function<bool()>& shown) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    platform::LetEventsRun();
    // The condition is checked after each pass over the events, with a short sleep between passes
    // so the loop does not spin.
    if (shown()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

template <typename Control>
Control* WindowFixture::Find(std::string_view name) const {
  // The cast yields null both for a missing name and for a control of another kind. Aborting then
  // means callers never need to check for null.
  auto* control = dynamic_cast<Control*>(window_->Find(name));
  if (control == nullptr) {
    std::fprintf(stderr, "the window has no control %.*s of the kind asked for\n",
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return control;
}

platform::FileList* WindowFixture::ProjectList() const {
  return Find<platform::FileList>("ProjectList");
}
platform::FileList* WindowFixture::AppList() const { return Find<platform::FileList>("AppList"); }
platform::TextBox* WindowFixture::ProjectStatus() const {
  return Find<platform::TextBox>("ProjectStatus");
}
platform::TextBox* WindowFixture::AppStatus() const { return Find<platform::TextBox>("AppStatus"); }
platform::Label* WindowFixture::UpToDate() const { return Find<platform::Label>("UpToDate"); }
platform::CommandButton* WindowFixture::OverUp() const {
  return Find<platform::CommandButton>("OverUp");
}
platform::CommandButton* WindowFixture::OverDown() const {
  return Find<platform::CommandButton>("OverDown");
}
platform::OptionButton* WindowFixture::OverPoint(int row) const {
  return Find<platform::OptionButton>("OverPoint" + std::to_string(row));
}
platform::CheckBox* WindowFixture::OverCheck(int row) const {
  return Find<platform::CheckBox>("OverCheck" + std::to_string(row));
}

std::vector<std::string> WindowFixture::Captions() const {
  std::vector<std::string> captions;
  for (int row = 0; row < 4; ++row) captions.push_back(OverPoint(row)->Caption());
  return captions;
}

std::vector<int> WindowFixture::CheckValues() const {
  std::vector<int> values;
  for (int row = 0; row < 4; ++row) values.push_back(OverCheck(row)->Value());
  return values;
}

int WindowFixture::RowOn() const {
  for (int row = 0; row < 4; ++row) {
    // The first row whose option button is on wins.
    if (OverPoint(row)->On()) return row;
  }
  return -1;
}

}  // namespace window_test
