// Swap files: the new content of a file, made in a folder that others may write (the system
// directory) and ours from its creation to its rename. A swap file is created exclusively,
// never through a link, readable by its owner alone; written through the descriptor it was
// made with, never opened again by name; locked while it exists, so that clean-swaps leaves
// it alone; and checked to be the same file just before it takes its target's place or is
// removed. So two programs never share one, and nobody can swap it under us.
#ifndef PLATFORM_SWAP_FILE_H_
#define PLATFORM_SWAP_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/files.h"

namespace platform {

class Swap {
 public:
  // Creates the swap file at path (a Windows path) and opens it for writing under number.
  // kNameTaken when anything holds the name: another program took it since it was chosen.
  static CreateResult Create(int number, std::string_view path, std::unique_ptr<Swap>* swap);

  // Removes the swap file unless it took its target's place.
  ~Swap();
  Swap(const Swap&) = delete;
  Swap& operator=(const Swap&) = delete;

  const std::string& path() const { return path_; }

  // Opens the swap file for writing again under number, writing on at its end.
  bool Reopen(int number);

  // Puts the swap file in the place of the file at target in one step, replacing target
  // when it exists: a reader sees either the old or the new file, never none. The new
  // content is made durable first, and takes the shape of the file it replaces (its access
  // bits, owner and group where this process may set them, access list and extended
  // attributes). A link at target is followed: the file it leads to is replaced and the link
  // stays. Across file systems it goes through a copy of its own beside the target. A guard
  // of this process on the replaced file holds the new one from then on. Fails, changing
  // nothing, when target is ReadOnly or a link that leads nowhere, or when the swap file's
  // name no longer holds it; the swap file is then removed when the object goes.
  bool Replace(std::string_view target);

 private:
  Swap(std::string path, std::unique_ptr<SwapFile> file)
      : path_(std::move(path)), file_(std::move(file)) {}

  std::string path_;
  std::unique_ptr<SwapFile> file_;  // null once it took its target's place
};

// Removes the swap file at path (a Windows path) when no process of ours uses it: only a plain
// file with no other name, never reached through a link, and only while holding its lock,
// which it takes without waiting, and while path still holds the file it locked. A process of
// ours holds the lock of every swap file it uses. settle, when given, runs first while the
// lock is held (to save what only the file holds), with the file's content as it was locked
// and its owner; the file goes only when it returns true. Returns whether it was removed.
bool RemoveUnusedSwap(std::string_view path, const Settle& settle = {});

}  // namespace platform

#endif  // PLATFORM_SWAP_FILE_H_
