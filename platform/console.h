// What a command-line program takes from its console: its arguments as the system's bytes
// and standard streams that pass bytes unchanged.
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

// Writes bytes to stream, which is stdout or stderr. On Windows, where the stream is a
// console, the bytes are shown as the text they hold (UTF-8 by the rule of wide_text.h)
// through WriteConsoleW, whatever the console's code page; a stream that is redirected to
// a file or a pipe gets the bytes unchanged, as it does on every other host.
void WriteStandard(std::FILE* stream, std::string_view bytes);

}  // namespace platform

#endif  // PLATFORM_CONSOLE_H_
