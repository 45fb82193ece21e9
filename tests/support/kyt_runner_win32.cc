// The kyt runner on Windows: kyt.exe started through CreateProcessW with its standard
// streams on files and a command line quoted the way CommandLineToArgvW reads it back.
#include <windows.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/win32/wide_text.h"
#include "tests/support/kyt_runner.h"

namespace sandbox {
namespace {

// One argument as the C runtime and CommandLineToArgvW split it: quoted when it holds a
// blank or a quote or is empty; backslashes double only before a quote.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE OpenInherited(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(platform::WideFromBytes(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The kyt.exe inside the sandbox, copied there on first use.
std::string Program(Sandbox& box) {
  std::string program = box.Host("c/Program/kyt.exe");
  if (!box.Exists("c/Program/kyt.exe")) {
    std::filesystem::copy_file(KYT_BINARY, std::filesystem::path(platform::WideFromBytes(program)));
  }
  box.MakeDirectory("home");
  box.MakeDirectory(kKytDirectory);
  return program;
}

// The sandbox's variables and HOME; SystemRoot too, without which parts of Windows itself
// fail to start. A block of NUL-ended strings, NUL-ended.
std::wstring Environment(Sandbox& box) {
  std::wstring environment = L"HOME=" + platform::WideFromBytes(box.Host("home"));
  environment.push_back(L'\0');
  for (const auto& [name, value] : box.backend().environment) {
    environment += platform::WideFromBytes(name + "=" + value);
    environment.push_back(L'\0');
  }
  wchar_t system_root[MAX_PATH];
  DWORD got = ::GetEnvironmentVariableW(L"SystemRoot", system_root, MAX_PATH);
  if (got > 0 && got < MAX_PATH) {
    environment += L"SystemRoot=" + std::wstring(system_root, got);
    environment.push_back(L'\0');
  }
  environment.push_back(L'\0');
  return environment;
}

// Starts one kyt command with its standard streams on the three files below the root. False
// when it did not start, with *why set to what failed.
bool Start(Sandbox& box, const std::string& program, std::wstring& command_line,
           std::wstring& environment, const std::string& in, const std::string& out,
           const std::string& err, PROCESS_INFORMATION* started, std::string* why) {
  // The streams' handles are inheritable: while they are open, no other thread may start a
  // child, which would inherit them too.
  static std::mutex starting;
  std::lock_guard<std::mutex> hold(starting);
  std::wstring directory = platform::WideFromBytes(box.Host(kKytDirectory));
  HANDLE handles[3] = {OpenInherited(box.Host(in), GENERIC_READ, OPEN_EXISTING),
                       OpenInherited(box.Host(out), GENERIC_WRITE, CREATE_ALWAYS),
                       OpenInherited(box.Host(err), GENERIC_WRITE, CREATE_ALWAYS)};
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    ok = handles[i] != INVALID_HANDLE_VALUE;
    if (!ok)
      *why =
          "stream " + std::to_string(i) + " not opened: error " + std::to_string(::GetLastError());
  }
  if (ok) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
    ok = ::CreateProcessW(platform::WideFromBytes(program).c_str(), command_line.data(), nullptr,
                          nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                          directory.c_str(), &startup, started);
    if (!ok) *why = "CreateProcessW failed: error " + std::to_string(::GetLastError());
  }
  for (HANDLE handle : handles) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  return ok;
}

// Runs one kyt command with its standard streams on the three files below the root, for
// KytSeconds at most; its exit status, or -1 when it could not start, with *why set to what
// failed. Wine, busy with
// many processes, now and then fails to create one (ERROR_INTERNAL_ERROR) before any of its
// code ran; such a start is tried again, a few times.
int Run(Sandbox& box, const std::string& program, const std::vector<std::string>& args,
        const std::string& in, const std::string& out, const std::string& err, std::string* why) {
  std::wstring command_line = Quote(platform::WideFromBytes(program));
  for (const std::string& arg : args) command_line += L" " + Quote(platform::WideFromBytes(arg));
  std::wstring environment = Environment(box);
  PROCESS_INFORMATION started = {};
  bool ok = false;
  for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
    if (attempt > 0) ::Sleep(100);
    why->clear();
    ok = Start(box, program, command_line, environment, in, out, err, &started, why);
  }
  if (!ok) return -1;
  ::CloseHandle(started.hThread);
  // Past the limit it is ended as a kill would end it on POSIX, with 128 + 9.
  if (::WaitForSingleObject(started.hProcess, KytSeconds(box) * 1000) == WAIT_TIMEOUT) {
    ::TerminateProcess(started.hProcess, 128 + 9);
    ::WaitForSingleObject(started.hProcess, INFINITE);
  }
  DWORD status = 0;
  ::GetExitCodeProcess(started.hProcess, &status);
  ::CloseHandle(started.hProcess);
  return static_cast<int>(status);
}

}  // namespace

KytRun RunKyt(Sandbox& box, const std::vector<std::string>& args,
              const std::optional<std::string>& input) {
  std::string program = Program(box);
  box.Write("kyt.stdin", input.value_or(""));
  KytRun run;
  run.status = Run(box, program, args, "kyt.stdin", "kyt.stdout", "kyt.stderr", &run.err);
  run.out = box.Read("kyt.stdout").value_or("");
  run.err += box.Read("kyt.stderr").value_or("");
  for (const char* name : {"kyt.stdin", "kyt.stdout", "kyt.stderr"}) box.Remove(name);
  return run;
}

// Each process is a thread here that starts its kyt.exe commands one after the other: the
// kyt processes themselves run side by side.
// Windows has no accounts to take here: every process runs as the test's own user.
SideBySide RunKytSideBySide(Sandbox& box, int processes, const NextCommand& next,
                            const std::vector<std::optional<Account>>& /*accounts*/) {
  std::string program = Program(box);
  box.Write("side.stdin", "");
  std::vector<std::string> outputs(processes);
  std::vector<int> failures(processes, 0);
  std::vector<std::string> failed(processes);
  std::vector<std::thread> threads;
  for (int process = 0; process < processes; ++process) {
    threads.emplace_back([&, process] {
      std::string name = "side." + std::to_string(process);
      std::string last;
      for (int round = 0;; ++round) {
        std::vector<std::string> args = next(process, round, last);
        if (args.empty()) break;
        std::string why;
        int status = Run(box, program, args, "side.stdin", name + ".out", name + ".err", &why);
        if (status != 0 && status != 1) {
          ++failures[process];
          failed[process] += FailureLine(args, status, why + box.Read(name + ".err").value_or(""));
        }
        last = box.Read(name + ".out").value_or("");
        outputs[process] += last;
      }
    });
  }
  SideBySide result;
  for (int process = 0; process < processes; ++process) {
    threads[process].join();
    result.failures += failures[process];
    result.failed += failed[process];
    result.outputs.push_back(outputs[process]);
    std::string name = "side." + std::to_string(process);
    for (const char* suffix : {".out", ".err"}) box.Remove(name + suffix);
  }
  box.Remove("side.stdin");
  return result;
}

}  // namespace sandbox
