// Running a program on Windows: CreateProcess with the streams redirected,
// waiting no longer than the case's time limit. Windows cannot limit the size
// of a file, and the read-only attribute of a folder does not stop writes.
#include <windows.h>

#include <memory>

#include "e2e/process.h"
#include "support/files.h"

namespace e2e {

namespace {

// A file kept open for reading while the program runs, as by another program
// that lets others read, write and delete it.
struct Held {
  HANDLE handle;
  explicit Held(const fs::path& path)
      : handle(CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Held() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// Quotes one argument so that the child's C runtime reads it back unchanged:
// backslashes are literal except before a quote, where each one is doubled.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      backslashes++;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

// Puts the child's standard streams into start: NUL, and the files outPath
// and errPath, as the case's limits want them (standard output open for
// reading only; a closed stream as a null handle). Returns whether all opened.
bool OpenStreams(const fs::path& outPath, const fs::path& errPath, const Limits& limits,
                 STARTUPINFOA* start) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  auto create = [&](const wchar_t* name, DWORD access, DWORD how) {
    return CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, how,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  start->hStdInput = create(L"NUL", GENERIC_READ, OPEN_EXISTING);
  DWORD outAccess = limits.stdoutReadonly ? GENERIC_READ : GENERIC_WRITE;
  start->hStdOutput = create(outPath.c_str(), outAccess, CREATE_ALWAYS);
  start->hStdError = create(errPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE* streams[] = {&start->hStdInput, &start->hStdOutput, &start->hStdError};
  for (const auto& name : limits.closed) {
    HANDLE* h = streams[name == "stdin" ? 0 : name == "stdout" ? 1 : 2];
    if (*h != INVALID_HANDLE_VALUE) CloseHandle(*h);
    *h = nullptr;
  }
  return start->hStdInput != INVALID_HANDLE_VALUE && start->hStdOutput != INVALID_HANDLE_VALUE &&
         start->hStdError != INVALID_HANDLE_VALUE;
}

// Starts program in dir with the command line line and the streams of
// OpenStreams. Returns the child, or a child whose hProcess is null with
// *error the system's error code.
PROCESS_INFORMATION Start(const std::string& program, std::string line, const fs::path& dir,
                          const fs::path& outPath, const fs::path& errPath, const Limits& limits,
                          DWORD* error) {
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION child = {};
  BOOL started = FALSE;
  if (OpenStreams(outPath, errPath, limits, &start))
    started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             fs::path(dir).make_preferred().string().c_str(), &start, &child);
  *error = started ? 0 : GetLastError();
  for (HANDLE h : {start.hStdInput, start.hStdOutput, start.hStdError})
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!started) child.hProcess = nullptr;
  return child;
}

// Waits for child for at most seconds and ends it after that. Returns "" with
// *status set (main's -1 is 4294967295) when it ended by itself, or what went wrong.
std::string WaitWithin(const PROCESS_INFORMATION& child, int seconds, int* status) {
  std::string failure;
  if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    failure = PastTimeLimit(seconds);
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(child.hProcess, &code) && failure.empty())
    failure = "cannot read the exit code (error " + std::to_string(GetLastError()) + ")";
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  *status = static_cast<int>(code);
  return failure;
}

}  // namespace

// ------------------------------------------------------------------- running

Outcome RunProgram(const std::string& program, const fs::path& dir,
                   const std::vector<std::string>& args, const Limits& limits) {
  Outcome run;
  std::vector<std::unique_ptr<Held>> held;
  for (const auto& name : limits.hold) {
    held.push_back(std::make_unique<Held>(dir / name));
    if (held.back()->handle == INVALID_HANDLE_VALUE) run.failure = "cannot hold " + name + " open";
  }
  if (!run.failure.empty()) return run;
  fs::path outPath = dir.string() + ".stdout", errPath = dir.string() + ".stderr";
  std::string path = fs::path(program).make_preferred().string();
  std::string line = Quoted(path);
  for (const auto& a : args) line += " " + Quoted(a);
  // Wine now and then fails to make a process while many start at once
  // (ERROR_INTERNAL_ERROR): such a start never reached the program, so it is
  // made again.
  PROCESS_INFORMATION child = {};
  DWORD error = 0;
  for (int attempt = 0; attempt < 5; attempt++) {
    child = Start(path, line, dir, outPath, errPath, limits, &error);
    if (error != ERROR_INTERNAL_ERROR) break;
    Sleep(100);
  }
  if (child.hProcess == nullptr) {
    run.failure = "cannot start " + path + " (error " + std::to_string(error) + ")";
    return run;
  }
  run.failure = WaitWithin(child, limits.timeout, &run.status);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

}  // namespace e2e
