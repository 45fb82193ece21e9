#include "tests/window/window_harness.h"

#include <QTest>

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
    const std::string n = platform::DecimalText(static_cast<std::int64_t>(i) + 1);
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

Harness::Harness() {
  sandbox::ResetLibraryState();
  Declarations::ResetUnitState();
}

Harness::~Harness() {
  window_.reset();
  sandbox::ResetLibraryState();
  Declarations::ResetUnitState();
}

void Harness::WriteBesideProgram(std::string_view relative, std::string_view bytes) {
  sandbox_.Write("c/Program/" + std::string(relative), bytes);
}

void Harness::WriteProject(std::string_view name, const std::vector<Item>& items,
                           const char* status, bool folder) {
  WriteBesideProgram(std::string(name) + ".Project", ProjectFile(items));
  if (!folder) return;
  sandbox_.MakeDirectory("c/Program/" + std::string(name));
  if (status != nullptr) WriteBesideProgram(std::string(name) + "/Project status.txt", status);
}

std::string Harness::StatusDatabank() const { return sandbox_.Read("c/Temp/STATUS").value_or(""); }

window::Window& Harness::Create() {
  window_ = std::make_unique<window::Window>();
  return *window_;
}

window::Window& Harness::Start() {
  Create();
  window_->Load();
  if (!QTest::qWaitForWindowExposed(window_.get())) qFatal("the window did not show");
  return *window_;
}

template <typename Control>
Control* Harness::Find(const QString& name) const {
  auto* control = window_->findChild<Control*>(name);
  if (control == nullptr) qFatal("no control %s", qPrintable(name));
  return control;
}

platform::FileList* Harness::ProjectList() const {
  return Find<platform::FileList>(QStringLiteral("ProjectList"));
}
platform::FileList* Harness::AppList() const {
  return Find<platform::FileList>(QStringLiteral("AppList"));
}
platform::TextBox* Harness::ProjectStatus() const {
  return Find<platform::TextBox>(QStringLiteral("ProjectStatus"));
}
platform::TextBox* Harness::AppStatus() const {
  return Find<platform::TextBox>(QStringLiteral("AppStatus"));
}
platform::Label* Harness::UpToDate() const {
  return Find<platform::Label>(QStringLiteral("UpToDate"));
}
QPushButton* Harness::OverUp() const { return Find<QPushButton>(QStringLiteral("OverUp")); }
QPushButton* Harness::OverDown() const { return Find<QPushButton>(QStringLiteral("OverDown")); }
platform::OptionButton* Harness::OverPoint(int row) const {
  return Find<platform::OptionButton>(QStringLiteral("OverPoint%1").arg(row));
}
platform::CheckBox* Harness::OverCheck(int row) const {
  return Find<platform::CheckBox>(QStringLiteral("OverCheck%1").arg(row));
}

void Harness::ClickItem(platform::FileList* list, int index) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(index)).center());
}

void Harness::ClickProject(int index) { ClickItem(ProjectList(), index); }
void Harness::ClickApplication(int index) { ClickItem(AppList(), index); }
void Harness::ClickUp() { QTest::mouseClick(OverUp(), Qt::LeftButton); }
void Harness::ClickDown() { QTest::mouseClick(OverDown(), Qt::LeftButton); }

void Harness::PickRow(int row) {
  // On the button's round indicator, which a click hits also when the caption is empty.
  QTest::mouseClick(OverPoint(row), Qt::LeftButton, {}, QPoint(6, OverPoint(row)->height() / 2));
}

std::vector<std::string> Harness::Captions() const {
  std::vector<std::string> captions;
  for (int row = 0; row < 4; ++row) captions.push_back(OverPoint(row)->Caption());
  return captions;
}

std::vector<int> Harness::CheckValues() const {
  std::vector<int> values;
  for (int row = 0; row < 4; ++row) values.push_back(OverCheck(row)->Value());
  return values;
}

int Harness::RowOn() const {
  for (int row = 0; row < 4; ++row) {
    if (OverPoint(row)->isChecked()) return row;
  }
  return -1;
}

}  // namespace window_test
