// The run state: every field the command keeps for one run, in one record.
//
// Each field carries its start value beside its comment, written once:
// `run = RunState{};` resets a whole run.
#ifndef VELDRAN_RUN_STATE_H
#define VELDRAN_RUN_STATE_H

#include <cstdio>

#include "drawing.h"
#include "options.h"

enum {
  kStaFiles = 3  // files beside the result: station table, SIMA file, curve table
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
  int iNoMark = kNoChain;  // why no mark was written, where the drawing is the reason
  double LengShort = 0;    // length of the first chain refused as shorter than the pitch

  // Path mode: pieces in any order, lines and arcs (the pieces are in path_join.cpp).
  int iPieceCnt = 0;       // pieces collected in the second pass
  int iArcCnt = 0;         // arcs and circles among them
  int iScaleCnt = 0;       // changes of scale among them
  int iEllipticalCnt = 0;  // elliptical arcs met in the second pass, which are no pieces
  int iNearMissCnt = 0;    // near misses found among the pieces' free ends
  int iPathCnt = 0;        // paths found among them
  int iPathMarked = 0;     // paths that got their marks
  int iLabelClashes = 0;   // path mode's texts that could not be kept clear, counted in clashes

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
