#include "cli/probe.h"

#include <cstdio>
#include <functional>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "data/databank_lines.h"
#include "data/entry_line.h"
#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/path_map.h"
#include "platform/path_names.h"
#include "platform/pieces.h"
#include "platform/text.h"

namespace cli {
namespace {

void Say(const std::string& line) { Complain(line); }

}  // namespace

std::string Shown(std::string_view path) {
  std::optional<std::string> host = platform::HostPath(path);
  if (!host || *host == path) return std::string(path);
  return std::string(path) + " (" + *host + ")";
}

bool ForEachEntry(std::string_view path, const std::function<bool(std::string_view key)>& begin,
                  const platform::PieceSink& value, const std::function<bool()>& end) {
  if (!platform::FileExists(path)) return true;
  int number = platform::FreeFile();
  // Made anew for each line followed: it trims the spaces at the ends of that line's value.
  std::optional<platform::TrimmedPieces> trimmed;
  bool opened = Data::VisitEntryValues(
      number, path,
      [&](std::string_view head, std::size_t equals) {
        if (equals == std::string_view::npos || !begin(platform::Trim(head.substr(0, equals)))) {
          return false;
        }
        trimmed.emplace(value);
        return true;
      },
      [&](std::string_view piece) { trimmed->Add(piece); }, end);
  return platform::Close(number) && opened;
}

bool ForEachKey(std::string_view path, const std::function<bool(std::string_view key)>& visit) {
  if (!platform::FileExists(path)) return true;
  int number = platform::FreeFile();
  bool opened = Data::VisitLineHeads(
      number, path,
      [&](std::string_view head, bool) {
        std::optional<std::string_view> key = Data::KeyPart(head);
        return !key || visit(*key);
      },
      [](std::string_view, bool) { return true; });
  return platform::Close(number) && opened;
}

std::optional<std::string> FirstValue(std::string_view path, std::string_view key) {
  std::string value;
  bool found = false;
  bool read = ForEachEntry(
      path, [&](std::string_view entry_key) { return Data::SameKey(entry_key, key); },
      platform::AppendTo(&value),
      [&] {
        found = true;
        return false;  // the key's first line is the one
      });
  if (!read || !found) return std::nullopt;
  return value;
}

bool DirectoryReachable(std::string_view path) {
  std::optional<std::string> host = platform::HostPath(path);
  if (!host) return false;
  // The host's directory goes back to the library in Windows form: on Windows a host path
  // with a drive letter would be read as a path of the family, on a moved drive elsewhere.
  std::string directory = platform::HostDirectory(*host);
  return platform::DirectoryExists(platform::WindowsPath(directory.empty() ? "." : directory));
}

bool Reachable(std::string_view path) {
  if (!DirectoryReachable(path)) return false;
  if (!platform::FileExists(path)) return !platform::DirectoryExists(path);
  int number = platform::FreeFile();
  bool opened = platform::Open(number, path, platform::OpenMode::kRead);
  platform::Close(number);
  return opened;
}

namespace {

// False when path names a drive that has no mapping or whose root is not there (on Windows
// an unmapped drive is the real one, which may not exist).
bool DriveAvailable(std::string_view path) {
  if (!platform::HostPath(path)) return false;
  return !platform::HasDriveLetter(path) ||
         platform::DirectoryExists(std::string(path.substr(0, 2)) + "\\");
}

// Why path cannot be reached: its drive, its folder, or what lies at it.
std::string WhyUnreachable(std::string_view path) {
  if (!DriveAvailable(path)) return "its drive is not available";
  if (!DirectoryReachable(path)) return "its folder does not exist";
  if (platform::FileExists(path)) return "it cannot be read";
  if (platform::DirectoryExists(path)) return "it is a folder";
  return "it does not exist";
}

}  // namespace

int Unreachable(std::string_view path) {
  Say("cannot reach " + Shown(path) + ": " + WhyUnreachable(path));
  return kUnreachable;
}

int NothingFoundAt(std::string_view path) {
  const platform::LastOutcome& outcome = platform::GetLastOutcome();
  if (outcome.kind == platform::OutcomeKind::kNotRead) {
    // A read that broke off found nothing only in what it read.
    std::string cause = platform::CauseText(outcome.cause);
    Complain(Shown(outcome.path) + " could not be read" + (cause.empty() ? "" : ": " + cause));
    return kUnreachable;
  }
  return Reachable(path) ? kNothingFound : Unreachable(path);
}

}  // namespace cli
