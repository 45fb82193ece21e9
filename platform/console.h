// What a command-line program takes from its console: its arguments as the system's bytes
// and standard streams that pass bytes unchanged and tell when they could not.
#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program's arguments after its own name, as bytes. On Windows they are read as
// UTF-16 from the system and turned into bytes by the rule of wide_text.h (UTF-8), so that
// no character is lost to the ANSI code page; elsewhere they are argv as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Puts the standard streams in binary mode where the C library would translate them: no
// CR LF for LF, no end at ^Z. What kyt writes is then the same bytes on every host.
void UseBinaryStandardStreams();

// Makes every failure of the standard streams one that the program sees, for a program
// whose output is part of what it does. A standard descriptor that was closed when the
// program started is held by one open the other way (standard output by one for reading),
// so that no file that the program opens takes its number and every use of it fails. A
// write to a pipe whose reader has gone fails (EPIPE) instead of ending the program: SIGPIPE
// is caught, unless the program was started with it ignored, and so programs that this one
// starts get its default again. Runs once, first thing; nothing on Windows, where a closed
// standard stream has no number that a file could take and no write raises a signal.
void GuardStandardStreams();

// Writes bytes to stream, which is stdout or stderr. On Windows, where the stream is a
// console, the bytes are shown as the text they hold (UTF-8 by the rule of wide_text.h)
// through WriteConsoleW, whatever the console's code page; a stream that is redirected to
// a file or a pipe gets the bytes unchanged, as it does on every other host. False when
// they could not all be written; the stream then stays failed (StandardStreamWorks).
bool WriteStandard(std::FILE* stream, std::string_view bytes);

// Hands what stream (stdout or stderr) holds back on to the system. True when that and
// every earlier write to the stream went through: what was written has left the program.
bool StandardStreamWorks(std::FILE* stream);

// Appends all of standard input to text, byte for byte. False when it could not be read to
// its end.
bool ReadStandardInput(std::string* text);

// Why a standard stream (stdin, stdout or stderr) failed, in a few words: "it was closed"
// when it was closed at start, else the system's words for the error ("No space left on
// device", "Broken pipe").
std::string StandardStreamProblem(std::FILE* stream);

}  // namespace platform

#endif  // PLATFORM_CONSOLE_H_
