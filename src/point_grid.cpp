// Hashed cells: a cell's numbers are its coordinates over the side, rounded
// down; only the cells that hold something are stored, in buckets by hash.
#include "point_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

double PowerOfTwoAtMost(double v) {
  return std::ldexp(1.0, std::ilogb(std::min(v, 0x1p1023)));
}

double PowerOfTwoAbove(double v) {
  return std::ldexp(1.0, std::ilogb(std::min(v, 0x1p1022)) + 1);
}

// Returns u rounded down, u being a real within 2^62 either way.
static long long Down(double u) {
  long long i = static_cast<long long>(u);  // towards 0
  return i - (u < static_cast<double>(i));
}

long long CellIndex(double v, double side) {
  double u = v / side;  // exact but where it overflows or underflows
  if (std::isnan(u)) return 0;
  return Down(u < -4e18 ? -4e18 : u > 4e18 ? 4e18 : u);
}

CellHash HashCell(const long long* index, int n) {
  CellHash h = 0x243f6a8885a308d3ULL;
  for (int k = 0; k < n; k++) {
    h = (h ^ static_cast<CellHash>(index[k])) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
  }
  return h;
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

// Returns v's cell along one axis for cells of the given side, and sets
// *exact when the cell is v itself: beyond 2^62 sides, where the next
// coordinate either way lies more than 500 sides off.
static long long AxisCell(double v, double side, bool* exact) {
  double u = v / side;
  *exact = !(std::fabs(u) < 0x1p62);
  if (!*exact) return Down(u);
  long long bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Returns the hash of the cell (i, j) of the kind ex.
static CellHash HashOf(long long i, long long j, char ex) {
  const long long index[3] = {i, j, ex};
  return HashCell(index, 3);
}

int PointGrid::Find(long long i, long long j, char ex) const {
  for (int c = bucketHead_[HashOf(i, j, ex) & mask_]; c >= 0; c = bucketNext_[c])
    if (cx[c] == i && cy[c] == j && exact[c] == ex) return c;
  return -1;
}

int PointGrid::Near(int c, int di, int dj) const {
  if (((exact[c] & 1) && di != 0) || ((exact[c] & 2) && dj != 0)) return -1;
  return Find(cx[c] + di, cy[c] + dj, exact[c]);
}

void PointGrid::Build(const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<int>& item, double cellSide) {
  int n = static_cast<int>(item.size());
  side = cellSide;
  cx.clear(), cy.clear(), exact.clear(), start.assign(1, 0), items.assign(n, 0);
  mask_ = TableSize(n) - 1;
  bucketHead_.assign(mask_ + 1, -1), bucketNext_.clear();
  std::vector<int> cellOf(n);
  for (int k = 0; k < n; k++) {
    bool ex, ey;
    long long i = AxisCell(x[k], side, &ex), j = AxisCell(y[k], side, &ey);
    char kind = static_cast<char>(ex | ey << 1);
    int c = Find(i, j, kind);
    if (c < 0) {
      c = static_cast<int>(cx.size());
      cx.push_back(i), cy.push_back(j), exact.push_back(kind), start.push_back(0);
      CellHash b = HashOf(i, j, kind) & mask_;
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
