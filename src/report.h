// The reporter: what a run says to its user on standard error, and the
// diagnostic lines it prints on standard output.
#ifndef VELDRAN_REPORT_H
#define VELDRAN_REPORT_H

#if defined(__GNUC__)
#define VELDRAN_PRINTF(at) __attribute__((format(printf, at, at + 1)))
#else
#define VELDRAN_PRINTF(at)
#endif

// Writes one message on standard error, formatted as the records are.
void Tell(const char* fmt, ...) VELDRAN_PRINTF(1);

// Prints a diagnostic line on standard output, before any output is taken.
void Print(const char* fmt, ...) VELDRAN_PRINTF(1);

// Prints a diagnostic line on standard output, unless out has stopped.
struct Output;
void Say(const Output& out, const char* fmt, ...) VELDRAN_PRINTF(2);

#endif
