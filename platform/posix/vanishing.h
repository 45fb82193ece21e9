// Names that vanish for a moment. On a file system served through the network (NFS, SMB) or
// through FUSE, a name that another process is renaming a file over can look absent for a
// moment, and a handle to the old file can go stale; a local disk never shows either. These
// calls ask such a file system again, briefly, where a local one would be believed at once.
#ifndef PLATFORM_POSIX_VANISHING_H_
#define PLATFORM_POSIX_VANISHING_H_

#include <sys/stat.h>

#include <string>

namespace platform::posix {

// True when the file system that holds path's folder is one that the network or FUSE
// serves. Each folder is asked once per process.
bool OnRemoteFileSystem(const std::string& path);

// stat(2), asked again twice at most, at once and after a millisecond, when a remote file
// system says "not found" or "stale": for a name that a rename passes over, that answer heals
// within a moment, and a name that is really absent costs only the two extra asks and the
// pause.
int StatSteady(const std::string& path, struct stat* info);

// open(2) without O_CREAT, asked again for up to about 100 ms while a remote file system says
// "not found" or "stale" and yet a StatSteady finds the name: the file is being replaced.
// Returns the descriptor, or -1 with errno set.
int OpenSteady(const std::string& path, int flags);

// The calls that StatSteady and OpenSteady make: the system's stat(2) and open(2), and
// OnRemoteFileSystem. A test puts its own in their place, a shim between the backend and the
// system, to play a remote file system on which a name looks absent for a moment.
struct SteadyCalls {
  int (*stat)(const char* path, struct stat* info);
  int (*open)(const char* path, int flags);
  bool (*remote)(const std::string& path);
};

// Puts calls in the place of those that StatSteady and OpenSteady make; returns the ones
// that they replace, for the test to put back.
SteadyCalls ReplaceSteadyCalls(const SteadyCalls& calls);

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_VANISHING_H_
