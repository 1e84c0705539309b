// A stand-in for the command in the harness's own tests: a program that never
// ends by itself, as a command caught in an endless loop would not.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

int main() {
  for (;;) {
#ifdef _WIN32
    Sleep(1000);
#else
    sleep(1);
#endif
  }
}
