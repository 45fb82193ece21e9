// The shape of a file on a POSIX host: everything about it but its content and its name.
// A file that the family replaces or re-creates keeps the shape of the file it was, so that
// a databank kept for its owner alone, or shared with a group, stays so after a change.
#ifndef PLATFORM_POSIX_FILE_SHAPE_H_
#define PLATFORM_POSIX_FILE_SHAPE_H_

#include <sys/stat.h>

#include <string>

namespace platform::posix {

// The permission bits that a new file gets: 0666 less the process's file-creation mask.
mode_t NewFileMode();

// True when the plain file at path, of which info is the stat, may not be changed: its owner
// has no write bit (the form that Windows' read-only attribute takes here, which binds root
// as the attribute binds administrators), or this process may not write it.
bool ReadOnly(const struct stat& info, const std::string& path);

// Gives the open file fd, of which current is the stat, the owner and group of model where
// this process may set them: both when it runs as root, else the group where it is a member
// of it. False only when root fails to.
bool TakeOwners(int fd, const struct stat& current, const struct stat& model);

// Gives the open file fd the whole shape of the file at model_path, of which model is the
// stat: owner and group (TakeOwners), permission bits, access list and extended attributes,
// dropping those that fd carries and model does not. False when a step that this process may
// take fails; the attributes that only the system may set (security.*, trusted.*) are kept
// where allowed and otherwise left to the system.
bool TakeShape(int fd, const struct stat& model, const std::string& model_path);

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_FILE_SHAPE_H_
