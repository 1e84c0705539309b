// The run state: every field the command keeps for one run, in one record.
//
// Each field is documented here, once, with its start value in brackets. The
// start values themselves live in run_state.cpp, field by field, in the same
// order, so that the two can be checked against each other at a glance.
// `kRunStart` is a const copy of them: `run = kRunStart;` resets a whole run.
#ifndef VELDRAN_RUN_STATE_H
#define VELDRAN_RUN_STATE_H

#include <cstdio>

enum {
  kRecordLimit = 50000,  // most lines an exchange file, and the output, may hold
  kLineBytes = 254,      // most bytes one read takes, line end included
  kHpMax = 3,            // highest "hp" point index
  kGroups = 16,          // layer groups, each with a scale factor
  kTextSlots = 11,       // text-size slots 0 to 10
  kChainSlots = 5,       // chain table slots; slot 0 stays unused
  kUnmet = 20            // a first-seen attribute no record has set yet
};

struct RunState {
  // Settings from the command line.
  int iMode;      // [1] division mode: 1 pitch, 2 remainder first, 3 equal parts
  double Period;  // [150.0] pitch along a chain; mode 3 overwrites it per chain
  int iDivN;      // [2] number of equal parts; modes 1 and 2 overwrite it per chain
  double Amp;     // [1.0] tick-size factor
  int isNUM;      // [0] 1 numbers the divisions
  int isTest;     // [0] diagnostic level 0 to 6; not 0 keeps the host's file untouched

  // Streams and constants owned by the driver.
  FILE* fp;    // [null] the exchange file, read by both passes
  FILE* fpw;   // [null] the work file, written by both passes
  double PAI;  // [pi] pi to full double precision

  // Output bookkeeping: every byte of the work file goes through the writers.
  unsigned outLines;  // [0] line ends written since the second pass began
  int isStopped;      // [0] the output limit was reached: nothing more is written
  int isWriteFail;    // [0] a write to the work file failed
  int isReadFail;     // [0] a read of the exchange file failed: the passes saw part of it

  // Record reader.
  double ILINEx1, ILINEy1;    // [0, 0] current segment, start point
  double ILINEx2, ILINEy2;    // [0, 0] current segment, end point
  unsigned iLine_cnt;         // [0] segment records of this pass with distinct ends
  int iPattern;               // [0] pass counter: 0 finds chains, 1 marks them
  int stepcnt;                // [0] kind of the last significant record (1 hq, 2 hp ln, 3 seg)
  int isPiece;                // [0] the line read last has not ended: the next read continues it
  int isPieceEcho;            // [0] that physical line is being echoed
  double G_SCALE[kGroups];    // [1.0 each] scale factor per layer group
  int GROUP;                  // [0] current layer group
  int LAYER;                  // [0] current layer
  int TYPE;                   // [1] current line type
  int COLOR;                  // [1] current line colour
  int TENS;                   // [1] current pn value
  int MOJIS;                  // [1] current text type
  double MOJI_W[kTextSlots];  // [0.0 each] text widths per text type
  double MOJI_H[kTextSlots];  // [0.0 each] text heights per text type
  double MOJI_D[kTextSlots];  // [0.0 each] text spacings per text type
  int MOJI_C[kTextSlots];     // [0 each] text colours per text type
  int GROUPi, LAYERi, TYPEi, COLORi;  // [20 each] first-seen lg, ly, lt, lc
  int TENSi, MOJISi, MOJICi;          // [20 each] first-seen pn, cn, cn0 colour
  double MOJIWi, MOJIHi, MOJIDi;      // [20.0 each] first-seen cn0 sizes
  double PX[kHpMax + 1];              // [0.0 each] "hp" points, x
  double PY[kHpMax + 1];              // [0.0 each] "hp" points, y

  // Chain finder (first pass).
  double Renzoku[kChainSlots][2];  // [0 each] per chain: first record number, length
  int iRLcnt;                      // [0] chains begun; also the slot being built
  double LengT;                    // [0] running length of the chain being built
  int iRensen;                     // [0] the current segment belongs to a chain
  int ipRensen;                    // [0] the previous segment belonged to a chain
  int iJDp;                        // [0] record number of the last segment handled
  int isGap;                       // [0] a gap came since the previous segment was counted
  double pILINEx1, pILINEy1;       // [0, 0] previous counted segment, start
  double pILINEx2, pILINEy2;       // [0, 0] previous counted segment, end

  // Division walk (second pass).
  int iRLcntP;                // [1] slot of the chain being marked
  double LengN;               // [0] length walked along the current chain
  double Period_zan;          // [0] distance still to go to the next division
  int iDivNp;                 // [0] divisions placed on the current chain
  double Mx000, My000;        // [0, 0] start point of the current chain
  double wILINEx1, wILINEy1;  // [0, 0] last segment walked, start
  double wILINEx2, wILINEy2;  // [0, 0] last segment walked, end
};

extern RunState run;
extern const RunState kRunStart;

#endif
