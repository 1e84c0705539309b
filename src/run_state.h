// The run state: every field the command keeps for one run, in one record.
//
// Each field carries its start value beside its comment, written once:
// `run = RunState{};` resets a whole run.
#ifndef VELDRAN_RUN_STATE_H
#define VELDRAN_RUN_STATE_H

#include <cstdio>

#include "options.h"

enum {
  kRecordLimit = 50000,  // most lines an exchange file, and the output, may hold
  kLineBytes = 254,      // most bytes one read takes, line end included
  kHpMax = 3,            // highest "hp" point index
  kGroups = 16,          // layer groups, each with a scale factor
  kTextSlots = 11,       // text-size slots 0 to 10
  kChainSlots = 5,       // chain table slots; slot 0 stays unused
  kUnmet = 20,           // a first-seen attribute no record has set yet
  kStaFiles = 3          // files beside the result: station table, SIMA file, curve table
};

// Why a complete run wrote no mark, as far as the drawing tells it.
enum {
  kNoChain,      // no two touching segments make a chain
  kShortChain,   // the first chain is shorter than the pitch
  kNoLength,     // the first chain's length is not finite or is 0
  kShortPaths,   // path mode: every path is shorter than the pitch
  kNoPiece,      // path mode: no line or circular arc to make a path of
  kNoPathLength  // path mode: no path has a length that can be divided
};

// A segment's ends, as its record gives them.
struct Seg {
  double x1 = 0, y1 = 0;  // start point
  double x2 = 0, y2 = 0;  // end point
};

// A chain the finder found: where it begins and how long it is.
struct Chain {
  int first = 0;      // record number of its first segment
  double length = 0;  // the sum of its segments' lengths
};

struct RunState {
  // Streams and constants owned by the driver.
  FILE* fpw = nullptr;  // the work file, written by both passes

  // Output bookkeeping: every byte of the work file goes through the writers.
  unsigned outLines = 0;     // line ends written since the second pass began
  bool isStopped = false;    // the output limit was reached: nothing more is written
  bool isWriteFail = false;  // a write to the work file failed
  unsigned marks = 0;        // marks written: ticks, points, circles, numbers, summary texts
  int iNoMark = kNoChain;    // why no mark was written, where the drawing is the reason
  double LengShort = 0;      // length of the first chain refused as shorter than the pitch

  // Record reader.
  Seg seg;                  // the current segment
  unsigned iLine_cnt = 0;   // segment records of this pass with distinct ends
  int iPattern = 0;         // pass counter: 0 finds chains, 1 marks them
  int stepcnt = 0;          // kind of the last significant record (1 hq, 2 hp ln, 3 seg)
  bool isLineOpen = false;  // the line read last has not ended: the next read is its tail
  bool isLineKept = false;  // that physical line is being echoed, its tails with it
  double G_SCALE[kGroups] = {1, 1, 1, 1, 1, 1, 1, 1,
                             1, 1, 1, 1, 1, 1, 1, 1};  // scale factor per layer group
  int GROUP = 0;                                       // current layer group
  int LAYER = 0;                                       // current layer
  int TYPE = 1;                                        // current line type
  int COLOR = 1;                                       // current line colour
  int TENS = 1;                                        // current pn value
  int MOJIS = 1;                                       // current text type
  double MOJI_W[kTextSlots] = {};                      // text widths per text type
  double MOJI_H[kTextSlots] = {};                      // text heights per text type
  double MOJI_D[kTextSlots] = {};                      // text spacings per text type
  int MOJI_C[kTextSlots] = {};                         // text colours per text type
  int GROUPi = kUnmet;                                 // first-seen lg
  int LAYERi = kUnmet;                                 // first-seen ly
  int TYPEi = kUnmet;                                  // first-seen lt
  int COLORi = kUnmet;                                 // first-seen lc
  int TENSi = kUnmet;                                  // first-seen pn
  int MOJISi = kUnmet;                                 // first-seen cn
  int MOJICi = kUnmet;                                 // first-seen cn0 colour
  double MOJIWi = kUnmet;                              // first-seen cn0 width
  double MOJIHi = kUnmet;                              // first-seen cn0 height
  double MOJIDi = kUnmet;                              // first-seen cn0 spacing
  double PX[kHpMax + 1] = {};                          // "hp" points, x
  double PY[kHpMax + 1] = {};                          // "hp" points, y
  bool isHpSet[kHpMax + 1] = {};                       // a point record stored into the slot

  // Chain finder (first pass).
  Chain chains[kChainSlots];  // the chains found, from slot 1
  int chainCount = 0;         // chains begun; also the slot being built
  double LengT = 0;           // running length of the chain being built
  int iRensen = 0;            // the current segment belongs to a chain
  int ipRensen = 0;           // the previous segment belonged to a chain
  int iJDp = 0;               // record number of the last segment handled
  bool isGap = false;         // a gap came since the previous segment was counted
  Seg previous;               // the previous counted segment

  // Division walk (second pass).
  int chainMarked = 1;          // slot of the chain being marked
  double walked = 0;            // length walked along the current chain
  double toNext = 0;            // distance still to go to the next division
  double pitch = 150.0;         // the pitch in force; mode 3 sets it per chain
  int parts = 2;                // the parts in force; modes 1 and 2 set them per chain
  int divisions = 0;            // divisions placed on the current chain
  double Mx000 = 0, My000 = 0;  // start point of the current chain
  Seg lastWalked;               // the last segment walked

  // Path mode: pieces in any order, lines and arcs (the pieces are in path_join.cpp).
  int iPieceCnt = 0;       // pieces collected in the second pass
  int iArcCnt = 0;         // arcs and circles among them
  int iScaleCnt = 0;       // changes of scale among them
  int iEllipticalCnt = 0;  // elliptical arcs met in the second pass, which are no pieces
  int iNearMissCnt = 0;    // near misses found among the pieces' free ends
  int iPathCnt = 0;        // paths found among them
  int iPathMarked = 0;     // paths that got their marks

  // Stations: the path being labelled and the station table being written.
  int iStaPath = 0;                   // number of the path whose rows are written, from 1
  double LengS = 0;                   // that path's length, drawing units
  bool isExtraOn[kExtraMax] = {};     // the extra station lies on a path walked
  bool isExtraShort[kExtraMax] = {};  // it lies on a path too short to be marked
  double LengLongest = 0;             // the longest path that has a length, drawing units
  FILE* fps[kStaFiles] = {};          // the files beside the result, under their working names
  bool isStaFail[kStaFiles] = {};     // a write to that file failed
  bool isStaPrev = false;             // a centre point of the path has its row already
  double StaPrevD = 0;                // distance along the path of that centre point
  unsigned iSimaCnt = 0;              // points written into the SIMA file
  int iIpCnt = 0;                     // intersection points of the path so far
};

extern RunState run;

#endif
