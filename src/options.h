// The options: read once from the command line into a value that nothing
// changes afterwards, by one table that also prints the usage.
#ifndef VELDRAN_OPTIONS_H
#define VELDRAN_OPTIONS_H

#include <cstdio>
#include <vector>

const int kExtraMax = 100;  // most extra stations one -q word lists

// The settings of one run, as the option words give them.
struct Options {
  int mode = 1;                 // -m: 1 pitch, 2 remainder first, 3 equal parts
  double pitch = 150.0;         // -p: pitch along a chain or path, drawing units
  int parts = 2;                // -d: equal parts in mode 3
  double tickFactor = 1.0;      // -a: tick half-length = layer group scale x this
  int numbered = 0;             // -n: 1 numbers the divisions
  int level = 0;                // -t: diagnostic level 0 to 6; not 0 keeps the host's file
  int pathMode = 0;             // -r: 1 paths of pieces, 2 also through junctions; 0 chains
  double joinDist = -1;         // -j: the joining distance; below 0 it comes from the drawing
  double labelUnit = 0;         // -k: drawing units in one label unit; 0: numbers, no labels
  double startChainage = 0;     // -y: chainage of each path's start, in label units
  bool hasStart = false;        // -y given: mode 1 counts from the station
  std::vector<double> extras;   // -q: extra stations' chainages in label units, ascending
  int curvePoints = 0;          // -i: 1 marks the key points: BP, EP, BC, EC, SP and IP
  int stationTable = 0;         // -f: 1 writes the station table, 2 also the SIMA file
  double widthLeft = 0;         // -l: width stakes left of the path, label units; 0: none
  double widthRight = 0;        // -l: width stakes right of it
  double originNorth = 0;       // --origin: survey coordinates of the drawing's origin, north
  double originEast = 0;        // and east, label units
  int reverse = 0;              // -v: 1 walks every path the other way
  int noSummary = 0;            // --no-summary: 1 leaves the summary texts out
  int markGaps = 0;             // --mark-gaps: 1 marks in the drawing where paths are cut
  double stationPitch = 150.0;  // the station interval: the pitch in label units
};

// Returns the options that the words argv[1..argc) give: each word that
// begins with - or / is an option word, read in order, the last of a letter
// ruling. Says each refused word on standard error and, from diagnostic
// level 3 on, prints a trace line after each word.
Options ReadOptions(int argc, char** argv);

// Prints the usage, the option table's lines among it, on f.
void PrintUsage(FILE* f);

#endif
