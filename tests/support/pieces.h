// Path mode's pieces collected in process, as the pieces' pass would.
#ifndef VELDRAN_TESTS_SUPPORT_PIECES_H
#define VELDRAN_TESTS_SUPPORT_PIECES_H

#include <vector>

#include "drawing.h"
#include "paths.h"

// Returns the pieces of records taken in record order (record number =
// index) under the attributes of d: four values make a segment, any other
// count a "ci" record's values.
inline Pieces CollectedPieces(const std::vector<std::vector<double>>& records, Drawing d) {
  Pieces collected;
  for (size_t jd = 0; jd < records.size(); jd++) {
    const std::vector<double>& r = records[jd];
    if (r.size() == 4) {
      d.seg = Seg{r[0], r[1], r[2], r[3]};
      PathSegment(&collected, static_cast<unsigned>(jd), d);
    } else {
      PathCircle(&collected, static_cast<unsigned>(jd), r.data(), static_cast<int>(r.size()), d);
    }
  }
  return collected;
}

#endif
