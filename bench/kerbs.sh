#!/bin/sh
# Writes a drawing of 49000 pieces to standard output: 490 kerbs of 100
# pieces each (lines and circular arcs in turn), every piece in a random
# place in the file and lines at random end first, as a drawing program
# writes a selection drawn in pieces over time. The same file every time.
set -eu
# One record a line, each behind a random sort key and a tab.
awk -v seed=12 'BEGIN {
  srand(seed); pi = atan2(0, -1)
  printf "0\thq\n0\ths 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n0\tlg0\n"
  for (p = 0; p < 490; p++) {
    x = (p % 22) * 1500; y = int(p / 22) * 1500; h = 0
    for (i = 0; i < 100; i++) {
      key = 1 + int(rand() * 1e9)
      if (i % 2 == 0) {
        len = 8 + 4 * rand()
        nx = x + len * cos(h); ny = y + len * sin(h)
        if (rand() < 0.5) printf "%d\t %.9f %.9f %.9f %.9f\n", key, x, y, nx, ny
        else printf "%d\t %.9f %.9f %.9f %.9f\n", key, nx, ny, x, y
      } else {
        r = 50 + 50 * rand(); turn = (rand() < 0.5 ? -1 : 1) * (5 + 5 * rand()) * pi / 180
        side = turn > 0 ? 1 : -1
        cx = x + side * r * cos(h + pi / 2); cy = y + side * r * sin(h + pi / 2)
        a = atan2(y - cy, x - cx); b = a + turn
        nx = cx + r * cos(b); ny = cy + r * sin(b)
        a1 = (turn > 0 ? a : b) * 180 / pi; a2 = (turn > 0 ? b : a) * 180 / pi
        printf "%d\tci %.9f %.9f %.9f %.9f %.9f 1 0\n", key, cx, cy, r, a1, a2
        h += turn
      }
      x = nx; y = ny
    }
  }
}' | sort -n -k1,1 | cut -f2-
