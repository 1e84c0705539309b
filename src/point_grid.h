// Hashed cells for finding what lies near a point: only the cells that hold
// something take memory, so neither the drawing's extent nor one record far
// away costs anything. Cells are a power of two wide and counted from 0, so
// that a coordinate's cell is its exact whole number of sides.
#ifndef VELDRAN_POINT_GRID_H
#define VELDRAN_POINT_GRID_H

#include <vector>

typedef unsigned long long CellHash;

typedef unsigned long long Key;  // a sort key: what is sorted by above, an item below
// Sorts keys[0..n) by their bits from `low` up to `high`, stably, through
// spare[0..n): equal bits keep their order.
void RadixSort(Key* keys, int n, int low, int high, Key* spare);

// Returns the greatest power of two at most v, and the least above it; v
// is a positive real (past 2^1022, the greatest powers there are).
double PowerOfTwoAtMost(double v);
double PowerOfTwoAbove(double v);

// Returns the cell, along one axis, of the coordinate v for cells of the
// given side, a power of two: the whole number of sides at or below v,
// held between -4e18 and 4e18 (never less for a greater value). Inline, as
// the searches ask for one at every cell they read.
inline long long CellIndex(double v, double side) {
  double u = v / side;   // exact but where it overflows or underflows
  if (u != u) return 0;  // not a number
  u = u < -4e18 ? -4e18 : u > 4e18 ? 4e18 : u;
  long long i = static_cast<long long>(u);  // towards 0
  return i - (u < static_cast<double>(i));
}

// Returns the hash of the cell with the n indices given.
inline CellHash HashCell(const long long* index, int n) {
  CellHash h = 0x243f6a8885a308d3ULL;
  for (int k = 0; k < n; k++) {
    h = (h ^ static_cast<CellHash>(index[k])) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
  }
  return h;
}

// Items filed under the hashes of cells. The items of a cell come with
// those of any cell whose hash shares their bucket: whoever asks checks
// what it gets.
class Buckets {
 public:
  explicit Buckets(int capacity);  // room to spare for `capacity` items
  void Add(CellHash h, int item);
  // Returns the first entry of h's bucket, or -1 when it is empty.
  int First(CellHash h) const { return head_[h & mask_]; }
  // Calls f(item) for every item filed under a hash in h's bucket for
  // which keep(item) holds, and drops the others from the bucket.
  template <class Keep, class F>
  void ForEach(CellHash h, Keep&& keep, F&& f) {
    for (int* link = &head_[h & mask_]; *link >= 0;) {
      int e = *link;
      if (!keep(item_[e])) {
        *link = next_[e];
        continue;
      }
      f(item_[e]);
      link = &next_[e];
    }
  }

 private:
  std::vector<int> head_, next_, item_;
  CellHash mask_;
};

// Points filed by cells of one side, a power of two, each cell with its
// points in the order given: two points in one cell lie less than a side
// apart along each axis. So far out that a cell's number would not fit, a
// coordinate is its own cell along that axis: there two different values
// lie more than 500 sides apart.
struct PointGrid {
  double side = 1;
  std::vector<long long> cx, cy;  // per cell, its number along each axis, or its coordinate's bits
  std::vector<char> exact;        // per cell: 1, cx is a coordinate's bits; 2, cy is
  std::vector<int> start;         // per cell, its first place in `items`; one more at the end
  std::vector<int> items;         // the points' numbers, cell by cell
  std::vector<double> px, py;     // with points kept: their coordinates, in the same order

  // Files the points (x[k], y[k]), numbered item[k], by cells of the given
  // side; with `points`, keeps their coordinates in px and py.
  void Build(const std::vector<double>& x, const std::vector<double>& y,
             const std::vector<int>& item, double cellSide, bool points = false);
  // Files them the same, but with the cells in order of column and then of
  // row where their numbers fit one sort key, so that the cells after each
  // are found by one pass (Later) instead of by look-ups.
  void BuildSorted(const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<int>& item, double cellSide, bool points = false);
  // Returns the cell di columns and dj rows on from cell c, or -1 where no
  // point lies; along an axis where c is a coordinate of its own, only
  // the offset 0 finds one.
  int Near(int c, int di, int dj) const;
  // Sets later[0..3] to the cells at offsets (0, 1), (1, -1), (1, 0) and
  // (1, 1) from cell c, -1 where none; asked of c = 0, 1, ... in turn with
  // the same *cursor, set to 0 first.
  void Later(int c, int* cursor, int* later) const;

 private:
  int Find(long long i, long long j, char ex) const;
  std::vector<int> bucketHead_, bucketNext_;
  // Sorted cells: per cell, its column and row from the least ones, the row
  // in the low rowBits_ bits; empty where the cells are hashed.
  std::vector<unsigned long long> key_;
  long long i0_ = 0, j0_ = 0, i1_ = 0;
  int rowBits_ = 0;
  CellHash mask_ = 0;
};

#endif
