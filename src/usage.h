// What the command tells its user: the usage and the version on request,
// and the notes that end a run which did not do what was asked of it.
#ifndef VELDRAN_USAGE_H
#define VELDRAN_USAGE_H

#include <cstddef>

#include "no_mark.h"

enum { kAskNothing, kAskHelp, kAskVersion };
int AskedFor(const char* word);  // what one whole argument asks for

// Prints the usage or the version when an argument asks for one. Returns 1
// when it did, else 0.
int AnswerRequest(int argc, char** argv);

struct Options;

const size_t kReasonBytes = 1024;  // room for any reason NoMarkReason writes

// Returns why a run wrote no mark, in the words of its note, the walk having
// found why; one with numbers is written into text (kReasonBytes).
const char* NoMarkReason(const Options& o, const NoMark& why, char* text, size_t size);
// At the end of a complete run whose result holds no mark: why.
void NoteNothingMarked(const Options& o, unsigned marks, const NoMark& why);
int NoteNoExchange(const char* host, const char* exchange, int status);  // no file, either name
void NoteOverLimit(int inResult);  // the run stopped at the line limit, of the file or the result

#endif
