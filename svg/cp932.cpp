// CP932 decoding of the texts the command writes, for showing them in the picture. The
// result is always well-formed UTF-8: the converter's own output, or U+FFFD for a byte that
// starts no character.
#include <string>

#include "svg_preview.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <iconv.h>
#endif

namespace veldran_svg {
namespace {

#ifndef _WIN32
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Returns a converter from CP932 to UTF-8, falling back to Shift_JIS; kNoConverter if neither.
iconv_t OpenCp932() {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == kNoConverter) cd = iconv_open("UTF-8", "SHIFT_JIS");
  return cd;
}

// Returns `bytes` with each byte outside ASCII replaced, for a system without a converter.
std::string AsciiOnly(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += kReplacement;
    }
  }
  return out;
}
#else
// Returns the UTF-8 of the `n` CP932 bytes at `p`, or "" when they do not form one character.
std::string DecodeCharacter(const char* p, int n) {
  wchar_t wide[4];
  int wn = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, p, n, wide, 4);
  if (wn <= 0) return std::string();
  char utf8[16];
  int un = WideCharToMultiByte(CP_UTF8, 0, wide, wn, utf8, sizeof utf8, nullptr, nullptr);
  return un > 0 ? std::string(utf8, un) : std::string();
}

// Returns the number of bytes of the CP932 character at `s[i]`, or 0 for a byte that is none.
// Windows maps the unassigned single bytes to private use; they are refused as iconv does.
int Cp932Length(const std::string& s, size_t i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) return 1;
  if (IsDBCSLeadByteEx(932, b) && i + 1 < s.size()) return 2;
  return 0;
}
#endif

}  // namespace

#ifndef _WIN32
std::string Cp932ToUtf8(const std::string& bytes) {
  iconv_t cd = OpenCp932();
  if (cd == kNoConverter) return AsciiOnly(bytes);
  std::string out;
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  while (in_left > 0) {
    char buffer[256];
    char* put = buffer;
    size_t put_left = sizeof buffer;
    size_t done = iconv(cd, &in, &in_left, &put, &put_left);
    out.append(buffer, put - buffer);
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL: the byte at `in` starts no character; replace it and go on after it.
    out += kReplacement;
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}
#else
std::string Cp932ToUtf8(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    int n = Cp932Length(bytes, i);
    std::string character = n > 0 ? DecodeCharacter(&bytes[i], n) : std::string();
    if (character.empty()) {
      out += kReplacement;
      ++i;
    } else {
      out += character;
      i += n;
    }
  }
  return out;
}
#endif

}  // namespace veldran_svg
