// The command's entry point: runs the command and ends the process with the
// status the driver returns. On Windows Ctrl-C and Ctrl-Break end it at once.
#ifdef _WIN32
#include <windows.h>
#endif

#include "driver.h"

#ifdef _WIN32

// The status of a run stopped by Ctrl-C or Ctrl-Break: 128 + SIGINT, the
// status a POSIX shell shows for a command the same key stops.
static const UINT kInterrupted = 130;

// Ends the process at once, as a kill would: nothing is flushed or closed
// in an order of its own, so the files stay as the run had them, never
// partial. Returns FALSE for the other console events, which keep their
// usual handling.
static BOOL WINAPI Interrupted(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  TerminateProcess(GetCurrentProcess(), kInterrupted);
  return TRUE;
}

#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  SetConsoleCtrlHandler(Interrupted, TRUE);
#endif
  return VeldranMain(argc, argv);
}
