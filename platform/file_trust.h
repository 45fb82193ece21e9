// Whether a file may name the programs that this process starts. A file that another user
// could have written must not: it would make this user run that user's program. The rule
// is that of OpenSSH's StrictModes for the files that sshd trusts.
#ifndef PLATFORM_FILE_TRUST_H_
#define PLATFORM_FILE_TRUST_H_

#include <string>
#include <string_view>

namespace platform {

// Why the file at path (a Windows path) may not name a program for this process to start;
// "" when it may. On a POSIX host it may when
// - it exists, and it and its folder belong to the calling user or to root;
// - nobody else can write either of them: not every user, and not the members of its group
//   unless that group is the owner's own (their primary group, with no other member);
//   a folder that every user can write passes when it is sticky, since then nobody but a
//   file's owner and the folder's owner can replace the file;
// - a link at its name belongs to the calling user or root and lies in such a folder, and
//   the file it leads to passes the same rules in its own folder.
// With KYT_TRUST_GROUP=1, for a family that shares one folder among a group on purpose, the
// members of a group that the caller belongs to are trusted as well: the file and its folder
// may belong to them and be written by that group.
// On Windows always "": there each user's TEMP is their own, and the system's access lists
// rule the rest.
std::string DistrustReason(std::string_view path);

}  // namespace platform

#endif  // PLATFORM_FILE_TRUST_H_
