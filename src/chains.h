// Chains: the finder's pass files the touching segments into chains and
// their lengths; the walk's pass marks each chain off.
#ifndef VELDRAN_CHAINS_H
#define VELDRAN_CHAINS_H

#include "drawing.h"
#include "no_mark.h"
#include "options.h"
#include "output.h"

const int kChainSlots = 5;  // chain table slots; slot 0 stays unused

// A chain the finder found: where it begins and how long it is.
struct Chain {
  int first = 0;      // record number of its first segment
  double length = 0;  // the sum of its segments' lengths
};

// The chain finder's pass: the chains found so far and the segment before.
struct ChainFinder {
  Chain chains[kChainSlots];  // the chains found, from slot 1
  int count = 0;              // chains begun; also the slot being built
  double length = 0;          // running length of the chain being built
  int touching = 0;           // the current segment belongs to a chain
  int wasTouching = 0;        // the previous segment belonged to a chain
  int lastRecord = 0;         // record number of the last segment handled
  bool gap = false;           // a gap came since the previous segment was counted
  Seg previous;               // the previous counted segment
};

// The chain walk's pass over the chains the finder found.
struct ChainWalk {
  const ChainFinder* found;  // the chains to mark
  int marked = 1;            // slot of the chain being marked
  double walked = 0;         // length walked along the current chain
  double toNext = 0;         // distance still to go to the next division
  double pitch = 150.0;      // the pitch in force; mode 3 sets it per chain
  int parts = 2;             // the parts in force; modes 1 and 2 set them per chain
  int divisions = 0;         // divisions placed on the current chain
  double x0 = 0, y0 = 0;     // start point of the current chain
  Seg lastWalked;            // the last segment walked
  NoMark why;                // why the chain refused last gets no mark
};

// Files the current segment, record number `record`, into the chain table,
// saying so at diagnostic level 2 unless out has stopped. Returns 1 when it
// was passed over (table full, or a duplicate of the previous one), else 0.
int FileSegment(ChainFinder* f, unsigned record, int level, const Drawing& d, const Output& out);

// Marks off the current segment, record number `record`, its marks taken
// into out. Returns 4 when the current chain is refused, else 0.
int WalkSegment(ChainWalk* w, unsigned record, const Options& o, const Drawing& d, Output* out);

int SettingsCanMark(const Options& o);  // 1 when mode, pitch and parts allow any mark at all
// Returns 1, or 0 after stopping out: more divisions than int holds.
int PitchesFit(double pitches, Output* out);

#endif
