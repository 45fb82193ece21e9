#include "platform/file_trust.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/backend.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/path_map.h"

namespace platform {

#ifdef _WIN32

std::string DistrustReason(std::string_view) { return std::string(); }

std::string OpenTrusted(int number, std::string_view path) {
  Open(number, path, OpenMode::kRead);
  return std::string();
}

#else

namespace {

constexpr std::uint32_t kWorldWritable = 0002;
constexpr std::uint32_t kGroupWritable = 0020;
constexpr std::uint32_t kSticky = 01000;

// Judges owners and access bits for the calling user.
class Judge {
 public:
  Judge()
      : backend_(CurrentBackend()),
        account_(backend_.CurrentAccount()),
        trust_group_(Environ("KYT_TRUST_GROUP") == "1") {}

  // Why the file at path may not be trusted; "" when it may. With file set, the file is
  // opened and judged by what the open file tells, and stays open in *file only when it
  // passes.
  std::string Reason(std::string_view path, std::unique_ptr<ReadableFile>* file) const {
    std::optional<std::string> host = HostPath(path);
    if (!host) return std::string(path) + " lies on a drive that is not available";
    std::string problem = LinkProblem(*host);
    if (!problem.empty()) return problem;
    std::optional<std::string> real = backend_.RealPath(*host);
    if (!real) {
      std::optional<Ownership> at_name = backend_.OwnershipOf(*host);
      bool link = at_name && at_name->is_link;
      return *host + (link ? " is a link that leads nowhere" : " does not exist");
    }
    std::optional<Ownership> owner;
    if (file == nullptr) {
      owner = backend_.OwnershipOf(*real);
    } else {
      Ownership opened;
      Outcome outcome = backend_.OpenReadOwned(*real, &opened, file);
      if (outcome == Outcome::kOk) owner = opened;
      // A link or anything but a plain file stands there now: it changed since it was found.
      if (outcome != Outcome::kOk && outcome != Outcome::kNotFound) {
        return *real + " cannot be opened as a plain file";
      }
    }
    problem = Problem(*real, owner, false);
    if (problem.empty()) problem = ChainProblem(HostDirectory(*real));
    if (!problem.empty() && file != nullptr) file->reset();
    return problem;
  }

 private:
  // Why the file or folder at host, owned as owner says (nullopt: nothing there), may not be
  // trusted; "" when it may.
  std::string Problem(const std::string& host, const std::optional<Ownership>& owner,
                      bool is_folder) const {
    if (!owner) return host + " does not exist";
    std::string what = (is_folder ? "the folder " : "") + host;
    if (!TrustedOwner(*owner)) {
      return what + " belongs to user " + std::to_string(owner->user) + ", not to you or root";
    }
    // A link's own access bits mean nothing: what it leads to is judged by itself. A sticky
    // folder lets nobody but their owners replace the entries in it, and the entry below it
    // on the way being judged is judged as trusted-owned by itself.
    if (owner->is_link || (is_folder && (owner->mode & kSticky) != 0)) return std::string();
    if ((owner->mode & kWorldWritable) != 0) {
      return what + " can be written by every user" + (is_folder ? " and is not sticky" : "");
    }
    if ((owner->mode & kGroupWritable) != 0 && !TrustedGroup(*owner)) {
      return what + " can be written by the members of group " + std::to_string(owner->group);
    }
    return std::string();
  }

  // Why the folder at real (a path without links) or a folder above it may not be trusted,
  // the nearest first, up to "/"; "" when all may.
  std::string ChainProblem(std::string real) const {
    for (;;) {
      std::optional<Ownership> owner = backend_.OwnershipOf(real);
      if (owner && owner->is_link) return "the folder " + real + " has become a link";
      std::string problem = Problem(real, owner, true);
      if (!problem.empty() || real == "/" || real.empty()) return problem;
      real = HostDirectory(real);
    }
  }

  // Why a link at host's name or at a folder's name on the way to it may not be trusted:
  // each must belong to a trusted owner and lie in a folder whose whole way up passes.
  std::string LinkProblem(const std::string& host) const {
    std::string whole =
        !host.empty() && host.front() == '/' ? host : HostJoin(backend_.CurrentDirectory(), host);
    for (std::size_t end = 1; end <= whole.size(); ++end) {
      if (end < whole.size() && whole[end] != '/') continue;
      if (whole[end - 1] == '/') continue;
      std::string name = whole.substr(0, end);
      std::optional<Ownership> owner = backend_.OwnershipOf(name);
      if (!owner || !owner->is_link) continue;
      std::string problem = Problem(name, owner, false);
      if (!problem.empty()) return problem;
      std::optional<std::string> folder = backend_.RealPath(HostDirectory(name));
      if (!folder) return "the folder of " + name + " cannot be found";
      problem = ChainProblem(*folder);
      if (!problem.empty()) return problem;
    }
    return std::string();
  }

  bool CallersGroup(std::uint32_t group) const {
    return std::find(account_.groups.begin(), account_.groups.end(), group) !=
           account_.groups.end();
  }

  bool TrustedOwner(const Ownership& owner) const {
    if (owner.user == account_.user || owner.user == 0) return true;
    return trust_group_ && CallersGroup(owner.group) &&
           backend_.MembershipOf(owner.user, owner.group) != Membership::kNone;
  }

  bool TrustedGroup(const Ownership& owner) const {
    if (trust_group_ && CallersGroup(owner.group)) return true;
    return backend_.MembershipOf(owner.user, owner.group) == Membership::kSoleMember;
  }

  Backend& backend_;
  Account account_;
  bool trust_group_;
};

}  // namespace

std::string DistrustReason(std::string_view path) { return Judge().Reason(path, nullptr); }

std::string OpenTrusted(int number, std::string_view path) {
  std::unique_ptr<ReadableFile> file;
  std::string reason = Judge().Reason(path, &file);
  if (reason.empty() && !OpenReader(number, std::move(file))) {
    return std::string(path) + " cannot be held under file number " + std::to_string(number);
  }
  return reason;
}

#endif

bool OursOrRoots(const std::optional<Ownership>& owner) {
  return !owner || owner->user == 0 || owner->user == CurrentBackend().CurrentAccount().user;
}

}  // namespace platform
