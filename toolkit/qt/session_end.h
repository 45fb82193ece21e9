// The end of a session from outside the window: SIGTERM (the desktop session ends), SIGHUP
// (the terminal is closed) and SIGINT (Ctrl-C) reach the program as a Qt signal, delivered
// by the event loop like any other event, so that it can close its window as a user would.
#ifndef TOOLKIT_QT_SESSION_END_H_
#define TOOLKIT_QT_SESSION_END_H_

#include <QObject>

class QSocketNotifier;

namespace platform {

class SessionEnd : public QObject {
  Q_OBJECT

 public:
  // Takes over SIGTERM, SIGHUP and SIGINT for the life of the object. One object at a time;
  // when the signals cannot be taken over, they keep their default action, which ends the
  // program at once.
  explicit SessionEnd(QObject* parent = nullptr);
  // Gives the three signals back their default action.
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // The number of the signal that ended the session, 0 while none has.
  int Signal() const { return signal_; }

  // The program's exit status: status, or 128 + the signal's number once a signal ended the
  // session, as shells report a program that a signal ended.
  int ExitStatus(int status) const { return signal_ == 0 ? status : 128 + signal_; }

 signals:
  // A signal ended the session; Signal() says which. Raised from the event loop, once.
  void Ended();

 private:
  void OnSignalled();

  QSocketNotifier* notifier_ = nullptr;
  int signal_ = 0;
};

}  // namespace platform

#endif  // TOOLKIT_QT_SESSION_END_H_
