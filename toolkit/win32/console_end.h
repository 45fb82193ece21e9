// The end of a run from the console that started the program: Ctrl-C, Ctrl-Break, the
// console's close, the user's log-off and the shutdown reach the program as a close of its
// form, delivered by the event loop like any other, so that the form closes as the user
// closes it, Closing and all.
#ifndef TOOLKIT_WIN32_CONSOLE_END_H_
#define TOOLKIT_WIN32_CONSOLE_END_H_

#include "toolkit/win32/form.h"

namespace platform {

class ConsoleEnd {
 public:
  // Takes over the console's events for form for the life of the object. One at a time.
  explicit ConsoleEnd(Form& form);
  // Gives the events back, and lets a console close that waits for the form go on.
  ~ConsoleEnd();
  ConsoleEnd(const ConsoleEnd&) = delete;
  ConsoleEnd& operator=(const ConsoleEnd&) = delete;

  // The program's exit status: status, or STATUS_CONTROL_C_EXIT once Ctrl-C or Ctrl-Break
  // ended the run, as Windows reports an interrupted program.
  int ExitStatus(int status) const;
};

// Points standard output and standard error, where they lead nowhere, at the console of the
// program that started this one, when it has one. A program of the GUI subsystem gets no
// console of its own: so what it prints (its help, its layout, an error) shows where the
// user typed the command, while a stream that is redirected keeps its file or pipe.
void UseParentConsole();

}  // namespace platform

#endif  // TOOLKIT_WIN32_CONSOLE_END_H_
