// Makes the fuzzer's seed corpus from the end-to-end cases: for every case
// with a plain before/jwc_temp.txt, its argument words on one line, then the
// file. Usage: make_seeds CASES_DIR OUT_DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

static std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_seeds CASES_DIR OUT_DIR\n";
    return 2;
  }
  fs::create_directories(argv[2]);
  int made = 0;
  for (const auto& entry : fs::directory_iterator(argv[1])) {
    fs::path host = entry.path() / "before" / "jwc_temp.txt";
    if (!fs::is_regular_file(host) || fs::file_size(host) > 65536) continue;
    std::string words;
    std::istringstream args(Slurp(entry.path() / "args"));
    for (std::string word; std::getline(args, word);) words += (words.empty() ? "" : " ") + word;
    std::ofstream out(fs::path(argv[2]) / entry.path().filename(), std::ios::binary);
    out << words << '\n' << Slurp(host);
    if (!out.flush()) return 1;
    made++;
  }
  std::cout << made << " seeds in " << argv[2] << "\n";
  return 0;
}
