// Watches files and folders that other programs change, and says so at most once per
// interval. The system tells of changes in the folders that hold what is watched (change
// notifications, waited for by the event loop); an interval after the first word the watch
// looks, comparing a fingerprint of what is watched, read through the platform layer, with
// the one before, and reports a change only when they differ: a file replaced by renaming
// another over it, a file that comes into a watched folder or leaves it, a path that names
// nothing yet and then something. A folder that does not exist yet is watched from the
// nearest folder above it that does. Idle, it costs nothing. Where the system cannot tell of
// a folder's changes (some shared folders), the watch looks every interval instead. A file's
// content is read only while a change could still hide behind an unchanged size and
// modification time: for a few seconds after they last changed.
#ifndef TOOLKIT_WIN32_FILE_WATCH_H_
#define TOOLKIT_WIN32_FILE_WATCH_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "toolkit/win32/control.h"

namespace platform {

class Form;

// How long after its size or modification time last changed a file's content is still read
// and compared, in milliseconds: modification times may go in steps of two seconds (FAT),
// and a write within the same step that keeps the size changes nothing else. Twice that.
inline constexpr ULONGLONG kFileWatchSettleMs = 4000;

class FileWatch : public Owned {
 public:
  // Watches nothing yet; a change is looked for interval_ms milliseconds after the system's
  // word of it. Owned by owner, whose timer it uses.
  FileWatch(int interval_ms, Form* owner);
  ~FileWatch() override;

  // Watches the files (Windows paths) with the folders that hold them, and the folders,
  // instead of whatever was watched before; what they hold now is the state that later
  // changes are measured against. The same files and folders as watched already change
  // nothing. Watching nothing stops looking.
  void Watch(const std::vector<std::string>& files, const std::vector<std::string>& folders);

  // What runs, from the event loop, when something watched changed. Replaces the one before.
  void OnChange(std::function<void()> on_change) { on_change_ = std::move(on_change); }

  // Looks at what is watched now and runs the change handler when it differs from the last
  // look. Returns whether it did. The timer calls this; a call while the handler runs does
  // nothing.
  bool Check();

  // True while some watched folder can only be looked at every interval.
  bool Polling() const { return polling_; }

 private:
  // A file's or folder's state at the last look.
  struct Look {
    FileKind kind = FileKind::kNone;  // kNone also where it could not be looked at
    std::string stat;                 // its kind, size and modification time
    std::uint64_t hash = 0;           // of a file's content, of a folder's names
    ULONGLONG since = 0;              // when stat was first seen as it is, in ms of GetTickCount64
  };

  // The host paths watched: each file and the folder that holds it, and each folder; each
  // path once, however many of the watched paths name it.
  std::vector<std::string> HostPaths() const;
  // What stands at the host paths now: each one's kind, size, modification time and a hash
  // of its content (of a folder, its names). Remembers the looks for the next time.
  std::string Fingerprint(const std::vector<std::string>& hosts);
  // Asks the system to tell of the changes in every folder that holds one of the host paths,
  // and no others; where it cannot, looks every interval. Takes the kinds of the paths from
  // the looks of the fingerprint just taken.
  void Notify(const std::vector<std::string>& hosts);
  // Stops every notification and the timer.
  void StopNotifying();
  // The system told of a change in a folder: looks once the interval has passed.
  void Notified(HANDLE notification);
  // The timer's tick: looks, and ends a wait of one interval.
  void Tick();
  // One line of the fingerprint: the path and what stands there now; records the look in
  // looks.
  std::string Describe(const std::string& host, std::map<std::string, Look>& looks) const;

  Form* owner_;
  int interval_ms_;
  UINT_PTR timer_ = 0;
  bool polling_ = false;                         // the timer looks every interval
  std::map<std::string, HANDLE> notifications_;  // by host folder
  std::vector<std::string> files_;               // Windows paths
  std::vector<std::string> folders_;             // Windows paths
  std::map<std::string, Look> looks_;            // by host path
  std::string last_;
  bool checking_ = false;
  std::function<void()> on_change_;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_FILE_WATCH_H_
