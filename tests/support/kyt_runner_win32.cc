// The kyt runner on Windows: kyt.exe started through CreateProcessW with its standard
// streams on files and a command line quoted the way CommandLineToArgvW reads it back.
#include <windows.h>

#include <filesystem>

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

}  // namespace

KytRun RunKyt(Sandbox& box, const std::vector<std::string>& args,
              const std::optional<std::string>& input) {
  namespace fs = std::filesystem;
  std::string program = box.Host("c/Program/kyt.exe");
  if (!box.Exists("c/Program/kyt.exe")) {
    fs::copy_file(KYT_BINARY, fs::path(platform::WideFromBytes(program)));
  }
  box.MakeDirectory("home");
  box.Write("kyt.stdin", input.value_or(""));

  std::wstring command_line = Quote(platform::WideFromBytes(program));
  for (const std::string& arg : args) command_line += L" " + Quote(platform::WideFromBytes(arg));

  // The sandbox's variables and HOME; SystemRoot too, without which parts of Windows
  // itself fail to start.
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

  KytRun run;
  HANDLE in = OpenInherited(box.Host("kyt.stdin"), GENERIC_READ, OPEN_EXISTING);
  HANDLE out = OpenInherited(box.Host("kyt.stdout"), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = OpenInherited(box.Host("kyt.stderr"), GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION started = {};
  std::wstring directory = platform::WideFromBytes(box.backend().current_directory);
  bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
            err != INVALID_HANDLE_VALUE &&
            ::CreateProcessW(platform::WideFromBytes(program).c_str(), command_line.data(), nullptr,
                             nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                             directory.c_str(), &startup, &started);
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  if (!ok) {
    run.err = "CreateProcessW failed";
    return run;
  }
  ::CloseHandle(started.hThread);
  ::WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(started.hProcess, &status);
  ::CloseHandle(started.hProcess);
  run.status = static_cast<int>(status);
  run.out = box.Read("kyt.stdout").value_or("");
  run.err = box.Read("kyt.stderr").value_or("");
  for (const char* name : {"kyt.stdin", "kyt.stdout", "kyt.stderr"}) box.Remove(name);
  return run;
}

}  // namespace sandbox
