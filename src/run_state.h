// The run state: every field the command keeps for one run, in one record.
//
// Each field carries its start value beside its comment, written once:
// `run = RunState{};` resets a whole run.
#ifndef VELDRAN_RUN_STATE_H
#define VELDRAN_RUN_STATE_H

#include <cstdio>

#include "drawing.h"
#include "options.h"

struct RunState {
  // Path mode: pieces in any order, lines and arcs (the pieces are in path_join.cpp).
  int iPieceCnt = 0;       // pieces collected in the second pass
  int iArcCnt = 0;         // arcs and circles among them
  int iScaleCnt = 0;       // changes of scale among them
  int iEllipticalCnt = 0;  // elliptical arcs met in the second pass, which are no pieces
  int iNearMissCnt = 0;    // near misses found among the pieces' free ends
};

extern RunState run;

#endif
