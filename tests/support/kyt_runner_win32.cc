// The kyt runner on Windows: kyt.exe started through CreateProcessW with its standard
// streams on files and a command line quoted the way CommandLineToArgvW reads it back.
#include <windows.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/wide_text.h"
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

// Runs one kyt command with its standard streams on the three files below the root; its
// exit status, or -1 when it could not start.
int Run(Sandbox& box, const std::string& program, const std::vector<std::string>& args,
        const std::string& in, const std::string& out, const std::string& err) {
  // The streams' handles are inheritable: while they are open, no other thread may start a
  // child, which would inherit them too.
  static std::mutex starting;
  std::wstring command_line = Quote(platform::WideFromBytes(program));
  for (const std::string& arg : args) command_line += L" " + Quote(platform::WideFromBytes(arg));
  std::wstring environment = Environment(box);
  std::wstring directory = platform::WideFromBytes(box.Host(kKytDirectory));
  PROCESS_INFORMATION started = {};
  bool ok;
  {
    std::lock_guard<std::mutex> hold(starting);
    HANDLE handles[3] = {OpenInherited(box.Host(in), GENERIC_READ, OPEN_EXISTING),
                         OpenInherited(box.Host(out), GENERIC_WRITE, CREATE_ALWAYS),
                         OpenInherited(box.Host(err), GENERIC_WRITE, CREATE_ALWAYS)};
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
    ok = handles[0] != INVALID_HANDLE_VALUE && handles[1] != INVALID_HANDLE_VALUE &&
         handles[2] != INVALID_HANDLE_VALUE &&
         ::CreateProcessW(platform::WideFromBytes(program).c_str(), command_line.data(), nullptr,
                          nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                          directory.c_str(), &startup, &started);
    for (HANDLE handle : handles) {
      if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
  }
  if (!ok) return -1;
  ::CloseHandle(started.hThread);
  ::WaitForSingleObject(started.hProcess, INFINITE);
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
  run.status = Run(box, program, args, "kyt.stdin", "kyt.stdout", "kyt.stderr");
  if (run.status < 0) run.err = "CreateProcessW failed";
  run.out = box.Read("kyt.stdout").value_or("");
  run.err += box.Read("kyt.stderr").value_or("");
  for (const char* name : {"kyt.stdin", "kyt.stdout", "kyt.stderr"}) box.Remove(name);
  return run;
}

// Each process is a thread here that starts its kyt.exe commands one after the other: the
// kyt processes themselves run side by side.
SideBySide RunKytSideBySide(Sandbox& box, int processes, const NextCommand& next) {
  std::string program = Program(box);
  box.Write("side.stdin", "");
  std::vector<std::string> outputs(processes);
  std::vector<int> failures(processes, 0);
  std::vector<std::thread> threads;
  for (int process = 0; process < processes; ++process) {
    threads.emplace_back([&, process] {
      std::string name = "side." + std::to_string(process);
      std::string last;
      for (int round = 0;; ++round) {
        std::vector<std::string> args = next(process, round, last);
        if (args.empty()) break;
        int status = Run(box, program, args, "side.stdin", name + ".out", name + ".err");
        failures[process] += status != 0 && status != 1;
        last = box.Read(name + ".out").value_or("");
        outputs[process] += last;
      }
    });
  }
  SideBySide result;
  for (int process = 0; process < processes; ++process) {
    threads[process].join();
    result.failures += failures[process];
    result.outputs.push_back(outputs[process]);
    std::string name = "side." + std::to_string(process);
    for (const char* suffix : {".out", ".err"}) box.Remove(name + suffix);
  }
  box.Remove("side.stdin");
  return result;
}

}  // namespace sandbox
