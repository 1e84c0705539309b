// One end-to-end case run from its folder to its verdict.
#ifndef VELDRAN_TESTS_E2E_RUN_CASE_H
#define VELDRAN_TESTS_E2E_RUN_CASE_H

#include <filesystem>
#include <string>

namespace e2e {

// Runs the case in dir with program in the fresh working directory work and
// reports, as failures of the running test, every fault of the case folder
// (the case is then not run), a run that went wrong, and every difference from
// what the case expects. With VELDRAN_BLESS set it writes the outcome into the
// case instead of comparing.
void RunCase(const std::filesystem::path& dir, const std::filesystem::path& work,
             const std::string& program);

}  // namespace e2e

#endif
