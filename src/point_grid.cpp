// Hashed cells: a cell's indices are its coordinates over the side, rounded
// down; only the cells that hold something are stored, in buckets by hash.
#include "point_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

long long CellIndex(double v, double origin, double side) {
  double u = (v / 2 - origin / 2) / side * 2;  // in halves: no difference overflows
  if (std::isnan(u)) return 0;
  u = std::min(std::max(u, -4e18), 4e18);
  long long i = static_cast<long long>(u);
  return i - (u < static_cast<double>(i));
}

CellHash HashCell(const long long* index, int n) {
  CellHash h = 0x243f6a8885a308d3ULL;
  for (int k = 0; k < n; k++) {
    h = (h ^ static_cast<CellHash>(index[k])) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
  }
  return h;
}

double CellSide(double side, double extent) {
  const double kFewest = 0x1p-40;  // 2^40 cells along the extent at most
  double least = std::max(extent * kFewest, std::numeric_limits<double>::min());
  return std::isfinite(side) && side > least ? side : std::isfinite(least) ? least : 1.0;
}

// Returns the table size for `capacity` entries: a power of two, at least
// twice it.
static CellHash TableSize(int capacity) {
  CellHash size = 16;
  while (size < 2 * static_cast<CellHash>(capacity)) size <<= 1;
  return size;
}

Buckets::Buckets(int capacity) : head_(TableSize(capacity), -1), mask_(TableSize(capacity) - 1) {
  next_.reserve(capacity);
  item_.reserve(capacity);
}

void Buckets::Add(CellHash h, int item) {
  int e = static_cast<int>(item_.size());
  item_.push_back(item);
  next_.push_back(head_[h & mask_]);
  head_[h & mask_] = e;
}

int PointGrid::CellAt(long long i, long long j) const {
  const long long index[2] = {i, j};
  for (int c = bucketHead_[HashCell(index, 2) & mask_]; c >= 0; c = bucketNext_[c])
    if (cx[c] == i && cy[c] == j) return c;
  return -1;
}

void PointGrid::Build(const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<int>& item, double cellSide) {
  int n = static_cast<int>(item.size());
  cx.clear(), cy.clear(), start.assign(1, 0), items.assign(n, 0);
  ox = oy = 0;
  if (n > 0) ox = *std::min_element(x.begin(), x.end()), oy = *std::min_element(y.begin(), y.end());
  double extent = 0;
  for (int k = 0; k < n; k++)
    extent = std::max({extent, (x[k] / 2 - ox / 2) * 2, (y[k] / 2 - oy / 2) * 2});
  side = CellSide(cellSide, extent);
  mask_ = TableSize(n) - 1;
  bucketHead_.assign(mask_ + 1, -1), bucketNext_.clear();
  std::vector<int> cellOf(n);
  for (int k = 0; k < n; k++) {
    long long i = CellIndex(x[k], ox, side), j = CellIndex(y[k], oy, side);
    int c = CellAt(i, j);
    if (c < 0) {
      const long long index[2] = {i, j};
      c = static_cast<int>(cx.size());
      cx.push_back(i), cy.push_back(j), start.push_back(0);
      CellHash b = HashCell(index, 2) & mask_;
      bucketNext_.push_back(bucketHead_[b]);
      bucketHead_[b] = c;
    }
    cellOf[k] = c;
    start[c + 1]++;
  }
  for (size_t c = 1; c < start.size(); c++) start[c] += start[c - 1];
  std::vector<int> at(start.begin(), start.end() - 1);
  for (int k = 0; k < n; k++) items[at[cellOf[k]]++] = item[k];
}
