// The command driver: the options, the exchange file's names, the passes
// over it, and putting the result in its place.
#ifndef VELDRAN_DRIVER_H
#define VELDRAN_DRIVER_H

// Runs the command on the exchange file in the working directory. Returns the
// exit status: 0 after a complete run, 1 or -1 after a failure.
int VeldranMain(int argc, char** argv);

#endif
