/*
 * Keeps each application's status as keys in one databank, whose path InitStatus finds in, or adds
 * to, the location databank. Every other call here uses StatusDatabank as InitStatus left it.
 * Every key is the application's name joined to a fixed suffix, or to a space and a free value
 * key, built by KeyOf. RegisterLogin gathers all its settings into one SetEntries call. Launch
 * reads the recorded path with QueryTrusted and checks the program file before starting it.
 */
#include "status/status.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/databank.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_trust.h"
#include "platform/process.h"
#include "platform/text.h"

namespace STATUS {

// Empty until InitStatus sets it, and empty again after ResetUnitState.
std::string StatusDatabank;

namespace {

// Each suffix begins with a space, so name "App" with kRunning gives the key "App running".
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
  // An empty answer counts as no key. The default under BaseDir is then recorded, so later runs
  // find the same path.
  if (StatusDatabank.empty()) {
    StatusDatabank = Data::BaseDir + "\\STATUS";
    Data::SetEntry(Data::kLocationDatabank, "STATUS", StatusDatabank);
  }
}

void RegisterLogin(std::string_view name, std::span<const StatusValue> values) {
  // Date and time are read one after the other, the date first.
  std::vector<std::pair<std::string, std::string>> entries = {
      {KeyOf(name, kRunning), "Yes"},
      {KeyOf(name, kLoginDate), platform::FormatTime(platform::Now(), "DDMMMYYYY")},
      {KeyOf(name, kLoginTime), platform::FormatTime(platform::Now(), "HH:MM:SS")},
      {KeyOf(name, kPath),
       platform::ProgramDirectory() + "\\" + platform::ExecutableName() + ".EXE"}};
  // The leading space added here puts each free value under the same key SetStatusValue would use.
  for (const StatusValue& value : values) {
    entries.emplace_back(KeyOf(name, " " + std::string(value.value_key)), value.value);
  }
  // All entries go through one SetEntries call, so the databank is written once rather than once
  // per key.
  std::vector<Data::Setting> settings;
  for (const auto& [key, value] : entries) settings.push_back({key, value});
  Data::SetEntries(StatusDatabank, settings);
}

void RegisterLogout(std::string_view name) { SetKey(name, kRunning, "No"); }

void SetStatusValue(std::string_view name, std::string_view value_key, std::string_view value) {
  SetKey(name, " " + std::string(value_key), value);
}

std::string GetStatusValue(std::string_view name, std::string_view value_key) {
  return GetKey(name, " " + std::string(value_key));
}

bool GetStatusValueTo(std::string_view name, std::string_view value_key,
                      const platform::PieceSink& give) {
  return Data::QueryTo(StatusDatabank, KeyOf(name, " " + std::string(value_key)), give);
}

std::string PeekStatusValue(std::string_view name, std::string_view value_key) {
  return Data::Peek(StatusDatabank, KeyOf(name, " " + std::string(value_key)));
}

std::string GetLocalID() { return Data::Query(StatusDatabank, "Local ID"); }

bool IsRunning(std::string_view name) {
  // Trimming and upper-casing make " yes" and "Yes" both count. Any other value, or no value,
  // means not running.
  return platform::UpperCase(platform::Trim(GetKey(name, kRunning))) == "YES";
}

std::string LaunchRefusal() { return platform::DistrustReason(Data::DatabankPath(StatusDatabank)); }

LaunchOutcome Launch(std::string_view name, int style) {
  std::string reason;
  std::string recorded = Data::QueryTrusted(StatusDatabank, KeyOf(name, kPath), &reason);
  // A non-empty reason means the databank failed the trust check, so its path is not used at all.
  if (!reason.empty()) return {LaunchResult::kDatabankDistrusted, std::string(), reason};
  if (recorded.empty()) return {LaunchResult::kNoPath, std::string(), std::string()};
  std::optional<std::string> program = platform::ProgramFile(recorded);
  // The recorded text is returned with kNoProgram so the caller can show which path led nowhere.
  if (!program) return {LaunchResult::kNoProgram, recorded, std::string()};
  // Once the program and its folders have passed, only their owners can change what the
  // path leads to, so the file judged is the file started.
  reason = platform::DistrustReason(*program);
  if (!reason.empty()) return {LaunchResult::kProgramDistrusted, *program, reason};
  bool started = platform::StartProgram(*program, style);
  return {started ? LaunchResult::kStarted : LaunchResult::kNotStarted, *program, std::string()};
}

// The outcome is dropped. A caller that needs to know why nothing started should use Launch
// instead.
void LaunchApplication(std::string_view name, int style) { Launch(name, style); }

void EnsureRunning(std::string_view name, int style) {
  if (!IsRunning(name)) LaunchApplication(name, style);
}

std::string GetLastLoginDate(std::string_view name) { return GetKey(name, kLoginDate); }

std::string GetLastLoginTime(std::string_view name) { return GetKey(name, kLoginTime); }

std::string GetApplicationPath(std::string_view name) { return GetKey(name, kPath); }

// Only the remembered path is cleared and the databank itself stays. InitStatus must run again
// before other calls.
void ResetUnitState() { StatusDatabank.clear(); }

}  // namespace STATUS
