#include "toolkit/qt/file_watch.h"

#include <QFileSystemWatcher>
#include <QTimer>
#include <optional>

#include "platform/path_map.h"
#include "platform/real_path.h"

namespace platform {
namespace {

// The host path where a Windows path really leads, links followed; nullopt on a drive that
// is not available.
std::optional<QString> RealHost(const std::string& windows_path) {
  const std::optional<std::string> host = HostPath(windows_path);
  if (!host) return std::nullopt;
  return QString::fromStdString(RealHostPath(*host));
}

}  // namespace

FileWatch::FileWatch(int interval_ms, QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  timer_->setInterval(interval_ms);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::OnWatched);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::OnWatched);
  connect(timer_, &QTimer::timeout, this, &FileWatch::OnInterval);
}

void FileWatch::Watch(const std::vector<std::string>& files,
                      const std::vector<std::string>& folders) {
  QStringList wanted;
  for (const std::string& file : files) {
    if (std::optional<QString> host = RealHost(file)) {
      wanted << *host << QString::fromStdString(HostDirectory(host->toStdString()));
    }
  }
  for (const std::string& folder : folders) {
    if (std::optional<QString> host = RealHost(folder)) wanted << *host;
  }
  wanted.removeAll(QString());
  wanted.removeDuplicates();
  wanted_ = std::move(wanted);
  if (wanted_.isEmpty()) timer_->stop();
  Rewatch();
}

void FileWatch::OnChange(std::function<void()> handler) {
  connect(this, &FileWatch::Changed, this, std::move(handler));
}

QStringList FileWatch::Watched() const { return watcher_->files() + watcher_->directories(); }

void FileWatch::Rewatch() {
  // A watch stays as long as it is wanted, so that no change it saw is lost with it; the
  // watcher drops by itself the watch of a file that was deleted or replaced.
  const QStringList watched = Watched();
  QStringList unwanted;
  for (const QString& path : watched) {
    if (!wanted_.contains(path)) unwanted << path;
  }
  QStringList missing;
  for (const QString& path : wanted_) {
    if (!watched.contains(path)) missing << path;
  }
  if (!unwanted.isEmpty()) watcher_->removePaths(unwanted);
  // Paths that name nothing are refused quietly; their folder's watch sees them come.
  if (!missing.isEmpty()) watcher_->addPaths(missing);
}

void FileWatch::OnWatched() {
  if (!timer_->isActive()) timer_->start();
}

void FileWatch::OnInterval() {
  Rewatch();
  emit Changed();
}

}  // namespace platform
