// Watches files and folders that other programs change, and says so at most once per
// interval. It looks rather than waits for the system's word: every interval a timer of the
// form compares a fingerprint of what is watched, read through the platform layer, with the
// one before, which works alike on local disks and on shared folders, where change
// notifications are not to be relied on. A file replaced by renaming another over it, a
// file that comes into a watched folder or leaves it, and a path that names nothing yet and
// then something, all change the fingerprint.
#ifndef TOOLKIT_WIN32_FILE_WATCH_H_
#define TOOLKIT_WIN32_FILE_WATCH_H_

#include <functional>
#include <string>
#include <vector>

#include "toolkit/win32/control.h"

namespace platform {

class Form;

class FileWatch : public Owned {
 public:
  // Watches nothing yet; changes are looked for every interval_ms milliseconds once
  // something is watched. Owned by owner, whose timer it uses.
  FileWatch(int interval_ms, Form* owner);
  ~FileWatch() override;

  // Watches the files (Windows paths) with the folders that hold them, and the folders,
  // instead of whatever was watched before; what they hold now is the state that later
  // changes are measured against. Watching nothing stops looking.
  void Watch(const std::vector<std::string>& files, const std::vector<std::string>& folders);

  // What runs, from the event loop, when something watched changed. Replaces the one before.
  void OnChange(std::function<void()> on_change) { on_change_ = std::move(on_change); }

  // Looks at what is watched now and runs the change handler when it differs from the last
  // look. Returns whether it did. The timer calls this; a call while the handler runs does
  // nothing.
  bool Check();

 private:
  // What is watched, as it stands now: each path's kind, size, modification time and a hash
  // of its content (of a folder, its names).
  std::string Fingerprint() const;

  Form* owner_;
  int interval_ms_;
  UINT_PTR timer_ = 0;
  std::vector<std::string> files_;    // Windows paths
  std::vector<std::string> folders_;  // Windows paths
  std::string last_;
  bool checking_ = false;
  std::function<void()> on_change_;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_FILE_WATCH_H_
