// A unit that keeps state from one call to the next, as the command's units
// must not: the writable-data check names each of these.
int gPassCount = 0;     // zeroed data
double gPitch = 150.0;  // data with a start value

// Returns the calls so far, counted in a static of its own.
int NextPass() {
  static int calls;
  return ++calls + gPassCount + static_cast<int>(gPitch);
}
