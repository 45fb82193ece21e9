#include "status/status.h"

#include "data/databank.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_trust.h"
#include "platform/process.h"
#include "platform/text.h"

namespace STATUS {

std::string StatusDatabank;

namespace {

constexpr std::string_view kRunning = " running";
constexpr std::string_view kLoginDate = " last login date (DDMMMYYYY)";
constexpr std::string_view kLoginTime = " last login time (HH:MM:SS)";
constexpr std::string_view kPath = " path";

std::string KeyOf(std::string_view name, std::string_view suffix) {
  return std::string(name) + std::string(suffix);
}

void SetKey(std::string_view name, std::string_view suffix, std::string_view value) {
  Data::SetEntry(StatusDatabank, KeyOf(name, suffix), value);
}

std::string GetKey(std::string_view name, std::string_view suffix) {
  return Data::Query(StatusDatabank, KeyOf(name, suffix));
}

}  // namespace

void InitStatus() {
  StatusDatabank = Data::Query(Data::kLocationDatabank, "STATUS");
  if (StatusDatabank.empty()) {
    StatusDatabank = Data::BaseDir + "\\STATUS";
    Data::SetEntry(Data::kLocationDatabank, "STATUS", StatusDatabank);
  }
}

void RegisterLogin(std::string_view name) {
  SetKey(name, kRunning, "Yes");
  SetKey(name, kLoginDate, platform::FormatTime(platform::Now(), "DDMMMYYYY"));
  SetKey(name, kLoginTime, platform::FormatTime(platform::Now(), "HH:MM:SS"));
  SetKey(name, kPath, platform::ProgramDirectory() + "\\" + platform::ExecutableName() + ".EXE");
}

void RegisterLogout(std::string_view name) { SetKey(name, kRunning, "No"); }

void SetStatusValue(std::string_view name, std::string_view value_key, std::string_view value) {
  SetKey(name, " " + std::string(value_key), value);
}

std::string GetStatusValue(std::string_view name, std::string_view value_key) {
  return GetKey(name, " " + std::string(value_key));
}

std::string PeekStatusValue(std::string_view name, std::string_view value_key) {
  return Data::Peek(StatusDatabank, KeyOf(name, " " + std::string(value_key)));
}

std::string GetLocalID() { return Data::Query(StatusDatabank, "Local ID"); }

bool IsRunning(std::string_view name) {
  return platform::UpperCase(platform::Trim(GetKey(name, kRunning))) == "YES";
}

std::string LaunchRefusal() { return platform::DistrustReason(Data::DatabankPath(StatusDatabank)); }

void LaunchApplication(std::string_view name, int style) {
  // Judged before the path is read: once the file has passed, only its owner can change it.
  if (!LaunchRefusal().empty()) return;
  platform::StartProgram(GetApplicationPath(name), style);
}

void EnsureRunning(std::string_view name, int style) {
  if (!IsRunning(name)) LaunchApplication(name, style);
}

std::string GetLastLoginDate(std::string_view name) { return GetKey(name, kLoginDate); }

std::string GetLastLoginTime(std::string_view name) { return GetKey(name, kLoginTime); }

std::string GetApplicationPath(std::string_view name) { return GetKey(name, kPath); }

void ResetUnitState() { StatusDatabank.clear(); }

}  // namespace STATUS
