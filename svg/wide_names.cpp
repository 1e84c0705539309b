// File names and arguments outside the ANSI code page: on Windows a narrow name reaches the
// file system through that code page, so a folder such as C:\테스트 could be neither named
// on the command line nor opened. The tool takes its arguments from the wide command line as
// UTF-8 and opens files by their wide names; elsewhere names are bytes and pass as they are.
#include <string>
#include <vector>

#include "svg_preview.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace veldran_svg {

#ifdef _WIN32

namespace {

// Returns `wide` as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8Of(const wchar_t* wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], n, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(n - 1));
  return utf8;
}

// Returns UTF-8 `utf8` as UTF-16; bytes that are no UTF-8 become U+FFFD.
std::wstring WideOf(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WideOf(path).c_str(), WideOf(mode).c_str());
}

int SvgMainWide(int argc, wchar_t** argv, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8Of(argv[i]));
  std::vector<char*> narrow;
  for (std::string& a : args) narrow.push_back(&a[0]);
  narrow.push_back(nullptr);
  return SvgMain(argc, narrow.data(), out, err);
}

#else

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

#endif

}  // namespace veldran_svg
