// Hashed cells: a cell's numbers are its coordinates over the side, rounded
// down; only the cells that hold something are stored, in buckets by hash.
#include "point_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Returns 2^e: from its bits where it is a normal number, as the grids ask
// for one per search.
static double PowerOfTwo(int e) {
  if (e < -1022) return std::ldexp(1.0, e);
  unsigned long long bits = static_cast<unsigned long long>(e + 1023) << 52;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double PowerOfTwoAtMost(double v) {
  return PowerOfTwo(std::ilogb(std::min(v, 0x1p1023)));
}

double PowerOfTwoAbove(double v) {
  return PowerOfTwo(std::ilogb(std::min(v, 0x1p1022)) + 1);
}

// Returns u rounded down, u being a real within 2^62 either way.
static long long Down(double u) {
  long long i = static_cast<long long>(u);  // towards 0
  return i - (u < static_cast<double>(i));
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
  if (key_.empty()) return Find(cx[c] + di, cy[c] + dj, exact[c]);
  long long i = cx[c] + di, j = cy[c] + dj;
  if (i < i0_ || i > i1_ || j < j0_ || j - j0_ >= (1LL << rowBits_)) return -1;
  unsigned long long k = static_cast<unsigned long long>(i - i0_) << rowBits_ |
                         static_cast<unsigned long long>(j - j0_);
  auto at = std::lower_bound(key_.begin(), key_.end(), k);
  return at != key_.end() && *at == k ? static_cast<int>(at - key_.begin()) : -1;
}

void PointGrid::Later(int c, int* cursor, int* later) const {
  if (key_.empty()) {
    later[0] = Near(c, 0, 1), later[1] = Near(c, 1, -1), later[2] = Near(c, 1, 0);
    later[3] = Near(c, 1, 1);
    return;
  }
  int n = static_cast<int>(key_.size());
  unsigned long long row = (1ULL << rowBits_) - 1, k = key_[c];
  later[0] = c + 1 < n && key_[c + 1] == k + 1 && (k & row) != row ? c + 1 : -1;
  later[1] = later[2] = later[3] = -1;
  if (cx[c] == i1_) return;
  // The next column's cells from the row before c's on: that row only
  // grows from one c to the next, so the cursor only moves on.
  unsigned long long r = k & row, column = (k | row) + 1, from = column + (r > 0 ? r - 1 : 0);
  while (*cursor < n && key_[*cursor] < from) ++*cursor;
  for (int at = *cursor; at < n && key_[at] <= column + r + 1; at++)
    later[static_cast<int>(key_[at] - column + 2 - r)] = at;
}

void PointGrid::Build(const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<int>& item, double cellSide, bool points) {
  int n = static_cast<int>(item.size());
  side = cellSide;
  cx.clear(), cy.clear(), exact.clear(), start.assign(1, 0), items.assign(n, 0);
  mask_ = TableSize(n) - 1;
  bucketHead_.assign(mask_ + 1, -1), bucketNext_.clear(), key_.clear();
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
  px.resize(points ? n : 0), py.resize(points ? n : 0);
  for (int k = 0; k < n; k++) {
    int to = at[cellOf[k]]++;
    items[to] = item[k];
    if (points) px[to] = x[k], py[to] = y[k];
  }
}

// Returns the bits that hold v.
static int BitsOf(unsigned long long v) {
  int bits = 0;
  while (bits < 64 && (v >> bits) != 0) bits++;
  return bits;
}

void PointGrid::BuildSorted(const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<int>& item, double cellSide, bool points) {
  int n = static_cast<int>(item.size());
  // The cells' range first, and then the keys: the cells are worked out
  // twice rather than held, the points being many.
  long long i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  for (int k = 0; k < n; k++) {
    bool ex, ey;
    long long i = AxisCell(x[k], cellSide, &ex), j = AxisCell(y[k], cellSide, &ey);
    if (ex || ey) return Build(x, y, item, cellSide, points);
    i0 = k == 0 ? i : std::min(i0, i), i1 = k == 0 ? i : std::max(i1, i);
    j0 = k == 0 ? j : std::min(j0, j), j1 = k == 0 ? j : std::max(j1, j);
  }
  // One more row than used, so that the row after the last one is no cell.
  int rowBits =
      BitsOf(static_cast<unsigned long long>(j1) - static_cast<unsigned long long>(j0) + 1);
  int columnBits =
      BitsOf(static_cast<unsigned long long>(i1) - static_cast<unsigned long long>(i0));
  int itemBits = BitsOf(static_cast<unsigned long long>(n));
  if (n == 0 || rowBits + columnBits + itemBits > 63) return Build(x, y, item, cellSide, points);
  side = cellSide, i0_ = i0, j0_ = j0, i1_ = i1, rowBits_ = rowBits;
  std::vector<Key> keys(n), spare(n);
  for (int k = 0; k < n; k++) {
    bool ex, ey;
    long long i = AxisCell(x[k], cellSide, &ex), j = AxisCell(y[k], cellSide, &ey);
    keys[k] = ((static_cast<Key>(i - i0) << rowBits | static_cast<Key>(j - j0)) << itemBits) |
              static_cast<Key>(k);
  }
  RadixSort(keys.data(), n, itemBits, itemBits + rowBits + columnBits, spare.data());
  cx.clear(), cy.clear(), exact.clear(), start.clear(), items.resize(n), key_.clear();
  bucketHead_.clear(), bucketNext_.clear();
  // Room for a cell a point: growing would copy the cells into fresh memory.
  cx.reserve(n), cy.reserve(n), exact.reserve(n), start.reserve(n + 1), key_.reserve(n);
  px.resize(points ? n : 0), py.resize(points ? n : 0);
  Key itemMask = (Key{1} << itemBits) - 1, rowMask = (Key{1} << rowBits) - 1;
  for (int k = 0; k < n; k++) {
    Key cell = keys[k] >> itemBits;
    if (key_.empty() || key_.back() != cell) {
      key_.push_back(cell), exact.push_back(0), start.push_back(k);
      cx.push_back(i0 + static_cast<long long>(cell >> rowBits));
      cy.push_back(j0 + static_cast<long long>(cell & rowMask));
    }
    int from = static_cast<int>(keys[k] & itemMask);
    items[k] = item[from];
    if (points) px[k] = x[from], py[k] = y[from];
  }
  start.push_back(n);
}

void RadixSort(Key* keys, int n, int low, int high, Key* spare) {
  const int kDigit = 11, kDigits = 1 << kDigit, kPasses = (64 + kDigit - 1) / kDigit;
  std::vector<int> counts(static_cast<size_t>(kPasses) * kDigits);  // per pass, per digit
  int* count[kPasses];
  for (int d = 0; d < kPasses; d++) count[d] = &counts[static_cast<size_t>(d) * kDigits];
  Key mask[kPasses];  // the digit of each pass; the last stops at `high`
  int passes = (high - low + kDigit - 1) / kDigit;
  if (n < 2) return;
  for (int d = 0; d < passes; d++) {
    int bits = std::min(kDigit, high - low - kDigit * d);
    mask[d] = (Key{1} << bits) - 1;
    std::fill(count[d], count[d] + kDigits, 0);
  }
  // One read counts the digits of every pass.
  for (int i = 0; i < n; i++)
    for (int d = 0; d < passes; d++) count[d][keys[i] >> (low + kDigit * d) & mask[d]]++;
  Key *from = keys, *to = spare;
  for (int d = 0; d < passes; d++) {
    int shift = low + kDigit * d, *at = count[d];
    if (at[from[0] >> shift & mask[d]] == n) continue;  // one digit for all: nothing moves
    for (int k = 0, sum = 0; k < kDigits; k++) {
      int c = at[k];
      at[k] = sum;
      sum += c;
    }
    for (int i = 0; i < n; i++) to[at[from[i] >> shift & mask[d]]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + n, keys);
}
