// Marking: the stages that take the exchange file's text to the result's
// records. Chains are found by one pass and marked off by the walk's pass
// over the same text; path mode's pass collects the pieces, which it joins
// into paths and marks.
#ifndef VELDRAN_MARKING_H
#define VELDRAN_MARKING_H

#include <string>

#include "drawing.h"
#include "no_mark.h"
#include "options.h"
#include "output.h"

struct BesideFiles;

// What a marking stage returns.
struct Marked {
  Output out;       // the result's records in output order, up to the closing ones
  Drawing drawing;  // the drawing as the last pass left it, which the closing records read
  NoMark why;       // why no mark was written, where the drawing is the reason
};

// Finds the chains of the text, which holds `units` line units, and marks
// each off. Returns the records; they stop where they would not all fit.
Marked MarkChains(const std::string& text, unsigned units, const Options& o);

// Collects the pieces of the text, which holds `units` line units, joins
// them into paths and marks each; the paths' rows go into the files beside
// the result that are open in files. Returns the records; they stop where
// they would not all fit.
Marked MarkPaths(const std::string& text, unsigned units, const Options& o, BesideFiles* files);

#endif
