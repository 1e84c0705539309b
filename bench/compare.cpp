// Times the command against the floor program on the benchmark's exchange
// file, one run of each in turn, and prints both medians and their ratio.
//
// Each run starts in a folder holding only a fresh copy of the file as
// jwc_temp.txt and is timed from the start of the process to its end, as the
// host starts the command: fork and exec here, CreateProcess on Windows (so
// that under Wine the emulator's own start is not counted). The floor writes
// as many records as the command's result holds.
// Usage: compare RUNS FOLDER FILE COMMAND FLOOR
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs program with its arguments in folder, its output thrown away.
// Returns its exit status, or -1 when it could not be started.
int Run(const std::vector<std::string>& words, const fs::path& folder) {
#ifdef _WIN32
  std::string line;
  for (const std::string& w : words) line += "\"" + w + "\" ";
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE null =
      CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = null;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child;
  std::string dir = folder.string();
  BOOL made = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(),
                             &start, &child);
  CloseHandle(null);
  if (!made) return -1;
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return static_cast<int>(code);
#else
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (chdir(folder.c_str()) != 0 || null < 0 || dup2(null, 1) < 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

// Makes folder hold only a copy of file as jwc_temp.txt.
void Prepare(const fs::path& folder, const fs::path& file) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(file, folder / "jwc_temp.txt");
}

// Runs words on a fresh folder. Returns the seconds it took, or -1.
double Timed(const std::vector<std::string>& words, const fs::path& folder, const fs::path& file) {
  Prepare(folder, file);
  Clock::time_point start = Clock::now();
  int status = Run(words, folder);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != 0) {
    fprintf(stderr, "%s ended with status %d\n", words[0].c_str(), status);
    return -1;
  }
  return seconds;
}

// Returns the number of line ends in the file at path.
unsigned LineEnds(const fs::path& path) {
  FILE* f = fopen(path.string().c_str(), "rb");
  unsigned n = 0;
  for (int c; f != nullptr && (c = getc(f)) != EOF;) n += c == '\n';
  if (f != nullptr) fclose(f);
  return n;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: compare RUNS FOLDER FILE COMMAND FLOOR\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  fs::path folder = fs::absolute(argv[2]);
  fs::path file = fs::absolute(argv[3]);
  std::vector<std::string> command = {fs::absolute(argv[4]).string(), "-m1", "-p20", "-n1"};
  // A first run, not counted, finds how many records the result holds.
  if (Timed(command, folder, file) < 0) return 1;
  unsigned records = LineEnds(folder / "JWC_TEMP.TXT");
  std::vector<std::string> floor = {fs::absolute(argv[5]).string(), std::to_string(records)};
  if (Timed(floor, folder, file) < 0) return 1;
  std::vector<double> a, b;
  for (int i = 0; i < runs; i++) {
    double x = Timed(command, folder, file);
    double y = Timed(floor, folder, file);
    if (x < 0 || y < 0) return 1;
    a.push_back(x);
    b.push_back(y);
  }
  double ma = Median(a), mb = Median(b);
  printf("%u records written; %d runs of each, in turn\n", records, runs);
  printf("command  median %7.1f ms  (least %.1f, most %.1f)\n", ma * 1e3,
         *std::min_element(a.begin(), a.end()) * 1e3, *std::max_element(a.begin(), a.end()) * 1e3);
  printf("floor    median %7.1f ms  (least %.1f, most %.1f)\n", mb * 1e3,
         *std::min_element(b.begin(), b.end()) * 1e3, *std::max_element(b.begin(), b.end()) * 1e3);
  printf("ratio    %.2f\n", ma / mb);
  return 0;
}
