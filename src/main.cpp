// The command's entry point: runs the command and ends the process with the
// status the driver returns.
#include "veldran.h"

int main(int argc, char** argv) {
  return VeldranMain(argc, argv);
}
