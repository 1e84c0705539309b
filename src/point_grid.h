// Hashed cells for finding what lies near a point: only the cells that hold
// something take memory, so neither the drawing's extent nor one record far
// away costs anything.
#ifndef VELDRAN_POINT_GRID_H
#define VELDRAN_POINT_GRID_H

#include <vector>

typedef unsigned long long CellHash;

// Returns the cell, along one axis, of the coordinate v for cells of the
// given side counted from origin: rounded down, equal for equal values and
// never less for a greater value, whatever their size.
long long CellIndex(double v, double origin, double side);

// Returns the hash of the cell with the n indices given.
CellHash HashCell(const long long* index, int n);

// Returns a cell side of at least `side` that keeps the cells of points at
// most `extent` from the origin few enough for a long long and the
// rounding of their indices below a thousandth of a cell.
double CellSide(double side, double extent);

// Items filed under the hashes of cells. The items of a cell come with
// those of any cell whose hash shares their bucket: whoever asks checks
// what it gets.
class Buckets {
 public:
  explicit Buckets(int capacity);  // room to spare for `capacity` items
  void Add(CellHash h, int item);
  // Calls f(item) for every item filed under a hash in h's bucket.
  template <class F>
  void ForEach(CellHash h, F&& f) const {
    for (int e = head_[h & mask_]; e >= 0; e = next_[e]) f(item_[e]);
  }

 private:
  std::vector<int> head_, next_, item_;
  CellHash mask_;
};

// Points filed by cells of one side, each cell with the points in it in
// the order given: a cell of side s holds points less than s (1 + 1e-3)
// apart along each axis.
struct PointGrid {
  double ox = 0, oy = 0, side = 1;  // the cells' origin and side
  std::vector<long long> cx, cy;    // per cell, its indices
  std::vector<int> start;           // per cell, its first place in `items`; one more at the end
  std::vector<int> items;           // the points' numbers, cell by cell

  // Files the n points (x[k], y[k]), numbered item[k], by cells at least
  // `side` wide.
  void Build(const std::vector<double>& x, const std::vector<double>& y,
             const std::vector<int>& item, double side);
  // Returns the cell at (i, j), or -1 where no point lies.
  int CellAt(long long i, long long j) const;

 private:
  std::vector<int> bucketHead_, bucketNext_;
  CellHash mask_ = 0;
};

#endif
