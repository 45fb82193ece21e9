#include "platform/file_trust.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/backend.h"
#include "platform/environment.h"
#include "platform/path_map.h"

namespace platform {

#ifdef _WIN32

std::string DistrustReason(std::string_view) { return std::string(); }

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

  // Why the file or folder at host, owned as owner says (nullopt: nothing there), may not be
  // trusted; "" when it may.
  std::string Problem(const std::string& host, const std::optional<Ownership>& owner,
                      bool is_folder) const {
    if (!owner) return host + " does not exist";
    std::string what = (is_folder ? "the folder " : "") + host;
    if (!TrustedOwner(*owner)) {
      return what + " belongs to user " + std::to_string(owner->user) + ", not to you or root";
    }
    // A link's own access bits mean nothing: what it leads to is judged by itself.
    if (owner->is_link || (is_folder && (owner->mode & kSticky) != 0)) return std::string();
    if ((owner->mode & kWorldWritable) != 0) {
      return what + " can be written by every user" + (is_folder ? " and is not sticky" : "");
    }
    if ((owner->mode & kGroupWritable) != 0 && !TrustedGroup(*owner)) {
      return what + " can be written by the members of group " + std::to_string(owner->group);
    }
    return std::string();
  }

  // Problem for the file at host, then for its folder.
  std::string ProblemHere(const std::string& host, const std::optional<Ownership>& owner) const {
    std::string problem = Problem(host, owner, false);
    if (!problem.empty()) return problem;
    std::optional<std::string> folder = backend_.RealPath(HostDirectory(host));
    if (!folder) return "the folder of " + host + " cannot be found";
    return Problem(*folder, backend_.OwnershipOf(*folder), true);
  }

 private:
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

std::string DistrustReason(std::string_view path) {
  std::optional<std::string> host = HostPath(path);
  if (!host) return std::string(path) + " lies on a drive that is not available";
  Judge judge;
  Backend& backend = CurrentBackend();
  std::optional<Ownership> at_name = backend.OwnershipOf(*host);
  std::string problem = judge.ProblemHere(*host, at_name);
  if (!problem.empty() || !at_name->is_link) return problem;
  std::optional<std::string> target = backend.RealPath(*host);
  if (!target) return *host + " is a link that leads nowhere";
  return judge.ProblemHere(*target, backend.OwnershipOf(*target));
}

#endif

}  // namespace platform
