// The run state: every field the command keeps for one run, in one record.
//
// Each field carries its start value beside its comment, written once:
// `run = RunState{};` resets a whole run.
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
  kUnmet = 20,           // a first-seen attribute no record has set yet
  kExtraMax = 100,       // most extra stations one -q word lists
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

struct RunState {
  // Settings from the command line.
  int iMode = 1;          // division mode: 1 pitch, 2 remainder first, 3 equal parts
  double Period = 150.0;  // pitch along a chain; mode 3 overwrites it per chain
  int iDivN = 2;          // number of equal parts; modes 1 and 2 overwrite it per chain
  double Amp = 1.0;       // tick-size factor
  int isNUM = 0;          // 1 numbers the divisions
  int isTest = 0;         // diagnostic level 0 to 6; not 0 keeps the host's file untouched

  // Path-mode settings from the command line: stations, their labels and their table.
  int isReverse = 0;                // 1 walks every path the other way
  double StaUnit = 0;               // drawing units in one label unit; 0: numbers, no labels
  double StaStart = 0;              // chainage of each path's start, in label units
  bool isStaStart = false;          // a start chainage was given: mode 1 counts from the station
  double StaExtra[kExtraMax] = {};  // extra stations' chainages in label units, ascending
  int iExtraCnt = 0;                // extra stations listed
  int isCurvePt = 0;                // 1 marks the key points: BP, EP, BC, EC, SP and IP
  int isStaTable = 0;               // 1 writes the station table, 2 also the SIMA file
  double WidthL = 0, WidthR = 0;    // width stakes left and right, label units; 0: none
  double OriginN = 0, OriginE = 0;  // survey coordinates of the drawing's origin, label units
  int isMarkGaps = 0;               // 1 marks in the drawing where paths are cut
  bool isPathAsked = false;         // a path-mode option was read: path mode unless -r is given
  bool isPathGiven = false;         // an -r word is on the command line
  double StaPitch = 0;              // station interval in label units, once the options are read

  // Streams and constants owned by the driver.
  FILE* fp = nullptr;              // the exchange file, read by both passes
  FILE* fpw = nullptr;             // the work file, written by both passes
  double PAI = 3.141592653589793;  // pi to full double precision

  // Output bookkeeping: every byte of the work file goes through the writers.
  unsigned outLines = 0;     // line ends written since the second pass began
  bool isStopped = false;    // the output limit was reached: nothing more is written
  bool isWriteFail = false;  // a write to the work file failed
  bool isReadFail = false;   // a read of the exchange file failed: the passes saw part of it
  unsigned marks = 0;        // marks written: ticks, points, circles, numbers, summary texts
  int iNoMark = kNoChain;    // why no mark was written, where the drawing is the reason
  double LengShort = 0;      // length of the first chain refused as shorter than the pitch

  // Record reader.
  double ILINEx1 = 0, ILINEy1 = 0;  // current segment, start point
  double ILINEx2 = 0, ILINEy2 = 0;  // current segment, end point
  unsigned iLine_cnt = 0;           // segment records of this pass with distinct ends
  int iPattern = 0;                 // pass counter: 0 finds chains, 1 marks them
  int stepcnt = 0;                  // kind of the last significant record (1 hq, 2 hp ln, 3 seg)
  bool isLineOpen = false;          // the line read last has not ended: the next read is its tail
  bool isLineKept = false;          // that physical line is being echoed, its tails with it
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
  double Renzoku[kChainSlots][2] = {};  // per chain: first record number, length
  int iRLcnt = 0;                       // chains begun; also the slot being built
  double LengT = 0;                     // running length of the chain being built
  int iRensen = 0;                      // the current segment belongs to a chain
  int ipRensen = 0;                     // the previous segment belonged to a chain
  int iJDp = 0;                         // record number of the last segment handled
  bool isGap = false;                   // a gap came since the previous segment was counted
  double pILINEx1 = 0, pILINEy1 = 0;    // previous counted segment, start
  double pILINEx2 = 0, pILINEy2 = 0;    // previous counted segment, end

  // Division walk (second pass).
  int iRLcntP = 1;                    // slot of the chain being marked
  double LengN = 0;                   // length walked along the current chain
  double Period_zan = 0;              // distance still to go to the next division
  int iDivNp = 0;                     // divisions placed on the current chain
  double Mx000 = 0, My000 = 0;        // start point of the current chain
  double wILINEx1 = 0, wILINEy1 = 0;  // last segment walked, start
  double wILINEx2 = 0, wILINEy2 = 0;  // last segment walked, end

  // Path mode: pieces in any order, lines and arcs (the pieces are in path_join.cpp).
  int isPath = 0;          // 1 marks paths of pieces, 2 also through junctions; 0 chains
  double JoinDist = -1;    // -j: the joining distance; below 0 it comes from the drawing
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
