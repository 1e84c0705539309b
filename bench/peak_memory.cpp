// Peak memory of the command for a small and a large exchange file.
//
// The command reads the exchange file once and holds its text, and sizes
// the rest to the drawing: its peak memory may grow with the input by the
// file's own size, not more. This runs it on a 100-line and a 50000-line file
// (10 MB) of touching lines, prints both peak resident set sizes (the least
// of five runs each, as page faults of the C library vary a little from run
// to run) and fails if the large one is more than the file and half a
// megabyte above the small one. Usage: peak_memory COMMAND SCRATCH_DIR
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// Writes an exchange file of `lines` segment records going round a triangle,
// each padded with blanks to 200 bytes.
static void WriteDrawing(const fs::path& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  const std::string sides[] = {" 0 0 100 0", " 100 0 0 100", " 0 100 0 0"};
  for (int i = 0; i < lines; i++) {
    const std::string& side = sides[i % 3];
    out << side << std::string(199 - side.size(), ' ') << '\n';
  }
}

// Runs the command in dir. Returns its peak resident set size in KiB, or -1.
static long PeakKib(const std::string& command, const fs::path& dir) {
  fflush(stdout);  // or the child would print what is still buffered
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execl(command.c_str(), command.c_str(), "-p1000", "-n1", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

static long Measure(const std::string& command, const fs::path& scratch, int lines) {
  fs::path dir = scratch / std::to_string(lines);
  fs::remove_all(dir);
  fs::create_directories(dir);
  long kib = -1;
  for (int run = 0; run < 5; run++) {
    WriteDrawing(dir / "jwc_temp.txt", lines);
    long once = PeakKib(command, dir);
    if (once < 0) return -1;
    if (kib < 0 || once < kib) kib = once;
    fs::remove(dir / "JWC_TEMP.TXT");
  }
  printf("%5d lines: peak resident set %ld KiB\n", lines, kib);
  return kib;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: peak_memory COMMAND SCRATCH_DIR\n");
    return 2;
  }
  std::string command = fs::absolute(argv[1]).string();  // it runs in another directory
  long small = Measure(command, argv[2], 100);
  long large = Measure(command, argv[2], 50000);
  if (small < 0 || large < 0) return 1;
  const long kSlackKib = 512, kFileKib = 50000L * 200 / 1024;
  if (large > small + kFileKib + kSlackKib) {
    printf("peak memory grows with the input: %ld KiB more\n", large - small);
    return 1;
  }
  return 0;
}
