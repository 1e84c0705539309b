// Why a complete run wrote no mark, as far as the drawing tells it: what the
// marking stages return for the run's closing note.
#ifndef VELDRAN_NO_MARK_H
#define VELDRAN_NO_MARK_H

enum {
  kNoChain,      // no two touching segments make a chain
  kShortChain,   // the first chain is shorter than the pitch
  kNoLength,     // the first chain's length is not finite or is 0
  kShortPaths,   // path mode: every path is shorter than the pitch
  kNoPiece,      // path mode: no line or circular arc to make a path of
  kNoPathLength  // path mode: no path has a length that can be divided
};

struct NoMark {
  int reason = kNoChain;
  // The length the note names, drawing units: the chain refused as shorter
  // than the pitch, or the longest path.
  double length = 0;
};

#endif
