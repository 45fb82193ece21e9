/*
 * Builds and keeps the large databank for the whole-process benchmarks. The constructor writes the
 * file in parts and flushes it, copies kyt into the sandbox, and prepares two Launch settings that
 * differ only in program. Of hands out one kept instance, replaced only when a different line
 * count is asked for. CutBackAfter and FreshMiddleKey let repeated appends and replaces start from
 * comparable states.
 */
#include "bench/kyt_bank.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/bank_fixture.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Lines per Entries call, so the text is built one part at a time rather than as one string.
constexpr std::int64_t kLinesPerPart = 100000;

void FlushToDisk(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) std::abort();
  ::close(fd);
}

std::shared_ptr<KytBank>& Kept() {
  static std::shared_ptr<KytBank> kept;
  return kept;
}

}  // namespace

std::shared_ptr<KytBank> KytBank::Of(std::int64_t lines) {
  std::shared_ptr<KytBank>& kept = Kept();
  if (kept == nullptr || kept->lines() != lines) {
    // The old bank is let go first; with no other holder, its sandbox is removed before the new
    // file is written.
    kept.reset();
    kept = std::make_shared<KytBank>(lines);
  }
  return kept;
}

void KytBank::Release() { Kept().reset(); }

std::string KytBank::Parent() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::int64_t KytBank::FreeBytes() {
  struct statvfs info;
  if (::statvfs(Parent().c_str(), &info) != 0) return -1;
  // Blocks available to unprivileged users times the fragment size.
  return std::int64_t(info.f_bavail) * std::int64_t(info.f_frsize);
}

KytBank::KytBank(std::int64_t lines) : lines_(lines), host_(box_.Host("c/Bank")) {
  {
    std::ofstream out(host_, std::ios::binary | std::ios::trunc);
    for (std::int64_t first = 1; first <= lines; first += kLinesPerPart) {
      // Example: with 250000 lines, parts start at 1, 100001 and 200001, and the last part has
      // min(100000, 50000) = 50000 lines.
      out << Entries("Key", first, int(std::min(kLinesPerPart, lines - first + 1)));
    }
    if (!out.flush()) std::abort();
  }
  FlushToDisk(host_);

  std::string program = box_.Host("c/Program/kyt");
  fs::copy_file(KYT_BINARY, program);
  box_.MakeDirectory("home");
  std::vector<std::string> environment = {"HOME=" + box_.Host("home")};
  // The sandbox backend's variables follow HOME.
  for (const auto& [name, value] : box_.backend().environment) {
    environment.push_back(name + "=" + value);
  }
  kyt_ = Launch{program, environment, box_.Host("work"), box_.Host("stderr.log")};
  floor_ = kyt_;
  // The floor program uses kyt's environment, directory and error log.
  floor_.program = PROCESS_FLOOR;
}

std::int64_t KytBank::Length() const { return std::int64_t(fs::file_size(host_)); }

Took KytBank::Kyt(const std::vector<std::string>& args, Gauge gauge) const {
  return RunChild(kyt_, args, gauge);
}

Took KytBank::Floor(const std::vector<std::string>& args, Gauge gauge) const {
  return RunChild(floor_, args, gauge);
}

Took KytBank::CutBackAfter(const std::function<Took()>& change) const {
  std::int64_t length = Length();
  Took took = change();
  // Truncates to the length measured before change, dropping whatever it appended.
  if (::truncate(host_.c_str(), off_t(length)) != 0) std::abort();
  return took;
}

std::string KytBank::FreshMiddleKey() {
  // Example: with 100000 lines the calls give Key50000, then Key50001, and so on.
  return "Key" + std::to_string(lines_ / 2 + middle_turns_++);
}

}  // namespace bench
