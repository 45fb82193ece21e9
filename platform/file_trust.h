// Whether a file may name the programs that this process starts, or be such a program. A
// file that another user could have written must not: it would make this user run that
// user's program. The rule is that of OpenSSH's StrictModes for the files that sshd trusts.
#ifndef PLATFORM_FILE_TRUST_H_
#define PLATFORM_FILE_TRUST_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace platform {

// Why the file at path (a Windows path) may not name a program for this process to start,
// or be one; "" when it may. On a POSIX host it may when
// - it exists, and it and every folder above it up to "/" belong to the calling user or to
//   root;
// - nobody else can write any of them: not every user, and not the members of its group
//   unless that group is the owner's own (their primary group, with no other member);
//   a folder that every user can write passes when it is sticky, since then nobody but an
//   entry's owner and the folder's owner can replace the entry below it, and that entry
//   must belong to the calling user or root itself;
// - each link at its name or on the way to it belongs to the calling user or root and lies
//   in a folder that passes these rules, and the real path that the links lead to is judged
//   as above, file and every folder.
// With KYT_TRUST_GROUP=1, for a family that shares one folder among a group on purpose, the
// members of a group that the caller belongs to are trusted as well: the file and its
// folders may belong to them and be written by that group.
// Once a file and its folders pass, nobody but their owners can change what the path leads
// to, so what is started or read afterwards is what was judged.
// On Windows always "": there each user's TEMP is their own, and the system's access lists
// rule the rest.
std::string DistrustReason(std::string_view path);

// Opens the file at path for reading under number when it may name programs, judging the
// open file itself (its real path opened without following a link at its name) and then
// its folders and links as DistrustReason does, and returns "". Otherwise closes it again
// and returns the reason. Read under number with ReadLine and its kin, and close number in
// any case. On Windows it opens as Open does and returns "" (nothing is open when that
// fails).
std::string OpenTrusted(int number, std::string_view path);

// True when a file of this owner belongs to the calling user or to root, so that nobody else
// chose what it holds; true where the host keeps no owners (nullopt). What a file that
// someone else could have made in a shared folder holds is never put where the family reads.
bool OursOrRoots(const std::optional<Ownership>& owner);

}  // namespace platform

#endif  // PLATFORM_FILE_TRUST_H_
