// Fuzz target: the whole command, in process, on arbitrary bytes.
//
// An input is a line of option words separated by blanks, then the exchange
// file: the bytes up to the first line end (if one comes within the first 64
// bytes) are the words, the rest is written as jwc_temp.txt. Each input runs
// with the run state at its start values, in a scratch directory of its own.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver.h"
#include "run_state.h"

static const char* const kLeftovers[] = {"jwc_temp.txt", "JWC_x2x2.$$", "JWC_x2x2.$$$",
                                         "JWC_TEMP.TXT", "JWC_TEMP.$$$"};

static char scratch[64];
static int home = -1;  // the directory the fuzzer was started in

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed when there is one: the command writes its files per input.
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  snprintf(scratch, sizeof scratch, "%s/veldran-fuzz-XXXXXX", base);
  home = open(".", O_RDONLY);
  if (home < 0 || mkdtemp(scratch) == nullptr) abort();
  return 0;
}

// Returns the lowest file descriptor not in use, or -1.
static int LowestFree() {
  int fd = open("/dev/null", O_RDONLY);
  if (fd >= 0) close(fd);
  return fd;
}

// Splits the option line into at most 8 words of at most 15 bytes. Returns
// the argument count, the program name included.
static int Words(const uint8_t* line, size_t n, char words[8][16], char* argv[10]) {
  int argc = 0;
  argv[argc++] = const_cast<char*>("veldran");
  size_t i = 0;
  while (i < n && argc < 9) {
    while (i < n && line[i] == ' ') i++;
    size_t len = 0;
    while (i < n && line[i] != ' ') {
      if (len < 15) words[argc - 1][len++] = static_cast<char>(line[i]);
      i++;
    }
    if (len == 0) break;
    words[argc - 1][len] = '\0';
    argv[argc] = words[argc - 1];
    argc++;
  }
  argv[argc] = nullptr;
  return argc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const void* end = memchr(data, '\n', size < 64 ? size : 64);
  size_t head = end != nullptr ? static_cast<const uint8_t*>(end) - data : 0;
  char words[8][16];
  char* argv[10];
  int argc = Words(data, head, words, argv);
  size_t skip = end != nullptr ? head + 1 : 0;

  if (chdir(scratch) != 0) abort();
  FILE* host = fopen("jwc_temp.txt", "wb");
  if (host == nullptr) abort();
  if (size > skip) fwrite(data + skip, 1, size - skip, host);
  if (fclose(host) != 0) abort();

  run = RunState{};
  int unused = LowestFree();
  VeldranMain(argc, argv);
  if (LowestFree() != unused) abort();  // every file the run opened is closed
  for (const char* name : kLeftovers) remove(name);
  if (fchdir(home) != 0) abort();
  return 0;
}
