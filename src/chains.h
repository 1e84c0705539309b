// Chains: the finder's pass files the touching segments into chains and
// their lengths; the walk's pass marks each chain off.
#ifndef VELDRAN_CHAINS_H
#define VELDRAN_CHAINS_H

#include "options.h"

// Files the current segment, record number `record`, into the chain table,
// saying so at diagnostic level 2. Returns 1 when it was passed over (table
// full, or a duplicate of the previous one), else 0.
int FileSegment(unsigned record, int level);

// Marks off the current segment, record number `record`. Returns 4 when the
// current chain is refused, else 0.
int WalkSegment(unsigned record, const Options& o);

double GroupScale();  // scale of the layer group in force; 1.0 where there is none
int SettingsCanMark(const Options& o);  // 1 when mode, pitch and parts allow any mark at all
int PitchesFit(double pitches);  // 1, or 0 after stopping a run of more divisions than int holds

#endif
