// Comparing a run with what its case expects, and blessing: writing what the
// run did into the case instead.
#ifndef VELDRAN_TESTS_E2E_COMPARE_H
#define VELDRAN_TESTS_E2E_COMPARE_H

#include <filesystem>

#include "e2e/case.h"
#include "e2e/process.h"

namespace e2e {

// Reports every way in which the run, and the files it left in work, differ
// from what the case in dir expects on this system.
void Compare(const fs::path& dir, const fs::path& work, const Outcome& run);

// Writes what the run did into the case in dir (on Windows: into its .windows
// files, only where the outcome differs from what the common files predict).
void Bless(const fs::path& dir, const fs::path& work, const Outcome& run);

}  // namespace e2e

#endif
