// Watches files and folders that other programs change, and says so at most once per
// interval. The family replaces a file by renaming another over it, which ends a watch on
// the file itself; so the folder that holds each file is watched too, and every watch is set
// again before the change is reported.
#ifndef TOOLKIT_QT_FILE_WATCH_H_
#define TOOLKIT_QT_FILE_WATCH_H_

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace platform {

class FileWatch : public QObject {
  Q_OBJECT

 public:
  // Watches nothing yet; Changed comes at most once per interval_ms milliseconds.
  explicit FileWatch(int interval_ms, QObject* parent = nullptr);

  // Watches the files (Windows paths) with the folders that hold them, and the folders,
  // instead of whatever was watched before. A path that names nothing yet, or lies on a
  // drive that is not available, is watched from its folder once that exists. Watching
  // nothing also drops a change that was not reported yet.
  void Watch(const std::vector<std::string>& files, const std::vector<std::string>& folders);

  // Runs handler at every Changed.
  void OnChange(std::function<void()> handler);

 signals:
  // Something watched changed: its content, its name, a file in a watched folder came or
  // went. Raised from the event loop, interval_ms after the first change that was not yet
  // reported, with every watch set again.
  void Changed();

 private:
  // The host paths watched at this moment.
  QStringList Watched() const;
  // Sets the watches on the wanted paths that exist, and takes them off all others.
  void Rewatch();
  void OnWatched();
  void OnInterval();

  QFileSystemWatcher* watcher_;
  QTimer* timer_;
  QStringList wanted_;  // host paths
};

}  // namespace platform

#endif  // TOOLKIT_QT_FILE_WATCH_H_
