#include "toolkit/qt/display_loss.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

std::function<void()> lost_action;
QtMessageHandler previous_handler = nullptr;
std::atomic<bool> lost{false};

// What the platform plugins say when their display server goes away: "The X11 connection
// broke (error 1). Did the X11 server die?", and the same of Wayland.
bool SaysConnectionBroke(QtMsgType type, const QString& message) {
  return type != QtDebugMsg && type != QtInfoMsg &&
         message.contains(QLatin1String("connection broke"));
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previous_handler != nullptr) previous_handler(type, context, message);
  // The plugin ends the process as soon as this returns; messages that the action itself
  // gives rise to only pass through.
  if (!SaysConnectionBroke(type, message) || lost.exchange(true)) return;
  if (lost_action) lost_action();
  std::fprintf(stderr, "pathwarden: the connection to the display broke\n");
  std::fflush(nullptr);
  // Nothing of the toolkit is torn down: its objects would talk to a display that is gone.
  std::_Exit(kDisplayLostStatus);
}

}  // namespace

void OnDisplayLost(std::function<void()> on_lost) {
  static const bool installed = [] {
    previous_handler = qInstallMessageHandler(HandleMessage);
    return true;
  }();
  (void)installed;
  lost_action = std::move(on_lost);
}

}  // namespace platform
