#include "platform/swap_file.h"

#include <optional>

#include "platform/file_guard.h"
#include "platform/last_outcome.h"
#include "platform/path_map.h"
#include "platform/real_path.h"
#include "platform/text.h"
#include "platform/write_host.h"

namespace platform {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Copies the whole content of from into a new swap file beside the host path target
// (target ".~" N, the first N free). nullptr when the copy did not complete; nothing is left
// behind then.
std::unique_ptr<SwapFile> CopyBeside(SwapFile& from, const std::string& target) {
  Backend& backend = CurrentBackend();
  std::unique_ptr<SwapFile> copy;
  for (int n = 1;; ++n) {
    Outcome created = backend.CreateSwap(target + ".~" + DecimalText(n), &copy);
    if (created == Outcome::kOk) break;
    if (created != Outcome::kExists) return nullptr;
  }
  std::unique_ptr<ReadableFile> source = from.Reader();
  std::unique_ptr<WritableFile> sink = copy->Writer();
  bool complete = source && sink;
  std::string chunk(kChunk, '\0');
  while (complete) {
    std::optional<std::size_t> got = source->Read(chunk.data(), chunk.size());
    if (!got || *got == 0) {
      complete = got.has_value();
      break;
    }
    complete = sink->Append(std::string_view(chunk.data(), *got));
  }
  complete = sink && sink->Close() && complete;
  if (!complete) {
    copy->Remove();
    return nullptr;
  }
  return copy;
}

// Moves file over the host path target as SwapFile::MoveOver does. Where the two lie on two
// file systems, as Windows moves a file between drives: a copy beside target takes its
// place, and file then goes from its name, so that file holds the file at target.
Outcome MoveOver(std::unique_ptr<SwapFile>& file, const std::string& target) {
  Outcome moved = file->MoveOver(target);
  if (moved != Outcome::kCrossDevice) return moved;
  std::unique_ptr<SwapFile> copy = CopyBeside(*file, target);
  if (!copy) return Outcome::kFailed;
  moved = copy->MoveOver(target);
  if (moved != Outcome::kOk && moved != Outcome::kNotDurable) {
    copy->Remove();
    return moved;
  }
  file->Remove();
  file = std::move(copy);
  return moved;
}

}  // namespace

CreateResult Swap::Create(int number, std::string_view path, std::unique_ptr<Swap>* swap) {
  if (path.empty()) return CreateResult::kFailed;
  std::optional<std::string> host = WriteHost(path);
  if (!host) return CreateResult::kFailed;
  std::unique_ptr<SwapFile> file;
  Outcome created = NoteWrite(CurrentBackend().CreateSwap(*host, &file), path);
  if (created == Outcome::kExists) return CreateResult::kNameTaken;
  if (created != Outcome::kOk) return CreateResult::kFailed;
  swap->reset(new Swap(std::string(path), std::move(file)));
  if ((*swap)->Reopen(number)) return CreateResult::kCreated;
  swap->reset();
  return CreateResult::kFailed;
}

Swap::~Swap() {
  if (file_) file_->Remove();
}

bool Swap::Reopen(int number) { return file_ && OpenWriter(number, file_->Writer()); }

bool Swap::Replace(std::string_view target) {
  if (!file_ || target.empty()) return false;
  std::optional<std::string> host = WriteHost(target);
  // A replace lands on the file that a link at target leads to, and leaves the link.
  if (host) host = FollowLinkAtName(*host);
  if (!host) return false;
  // Asked before the move, while the name still leads to the guarded file.
  std::optional<FileId> guarded = HeldFileAt(*host);
  Outcome moved = NoteWrite(MoveOver(file_, *host), target);
  if (moved == Outcome::kNotDurable) RecordOutcome(OutcomeKind::kNotDurable, target);
  if (moved != Outcome::kOk && moved != Outcome::kNotDurable) return false;
  if (guarded) {
    HandOverLock(*guarded, std::move(file_));
  } else {
    file_.reset();
  }
  return true;
}

bool RemoveUnusedSwap(std::string_view path, const Settle& settle) {
  std::optional<std::string> host = HostPath(path);
  return host && CurrentBackend().RemoveUnused(*host, settle) == Outcome::kOk;
}

}  // namespace platform
