// The files of a run on Windows: the lock of the working folder, replacing
// renames, the work file made fresh, only files read, and the result put on
// the disk before it takes the host's file's place.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "files.h"
#include "report.h"

// ---------------------------------------------------------------- Windows

// A scanner or an indexer that opens a file just written holds it for a
// moment: such failures are tried again for about a second.
static const int kRetryMs = 50;
static const int kRetryLimitMs = 1000;

// Returns 1 for a failure that another program's brief hold on a file explains.
static int Transient(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Returns the final path of the open file or folder h in path, "" when the
// system cannot tell it.
static void FinalPath(HANDLE h, wchar_t* path, DWORD size) {
  DWORD n = GetFinalPathNameByHandleW(h, path, size, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= size) path[0] = L'\0';
}

// Returns the working folder's final path in path, "" when the system
// cannot tell it.
static void FolderPath(wchar_t* path, DWORD size) {
  path[0] = L'\0';
  HANDLE here = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (here == INVALID_HANDLE_VALUE) return;
  FinalPath(here, path, size);
  CloseHandle(here);
}

// Returns 1 when the open file h is a plain file standing under name in the
// working folder itself, as the folder lists that entry, case included. A
// link is refused by its attributes; Wine shows a POSIX link to a file as
// that file, which only its final path gives away: a link to another name,
// even to the same name in other letters, is never the entry it stands in.
static int HereAsNamed(HANDLE h, const char* name) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileType(h) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) ||
      (tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return 0;
  const size_t kRoom = 1024;
  wchar_t file[kRoom], folder[kRoom], named[kRoom + MAX_PATH];
  FinalPath(h, file, kRoom);
  FolderPath(folder, kRoom);
  if (file[0] == L'\0' || folder[0] == L'\0') return 1;  // no way to tell: the attributes hold
  // The name as the folder lists it: the host's file may be JWC_TEMP.TXT.
  WIN32_FIND_DATAA found;
  HANDLE listing = FindFirstFileA(name, &found);
  if (listing == INVALID_HANDLE_VALUE) return 0;  // gone meanwhile
  FindClose(listing);
  size_t at = wcslen(folder);
  wmemcpy(named, folder, at);
  if (at > 0 && named[at - 1] != L'\\') named[at++] = L'\\';
  size_t end = at;
  for (const char* c = found.cFileName; *c != '\0'; c++) named[end++] = static_cast<wchar_t>(*c);
  named[end] = L'\0';
  // The folder's path as the system spells it; the entry's name exactly.
  return wcslen(file) == end && CompareStringOrdinal(file, at, named, at, TRUE) == CSTR_EQUAL &&
         wcscmp(file + at, named + at) == 0;
}

// Puts the standard stream k, started without a usable handle, on the null
// device. Returns 1, or 0 when it cannot.
static int NullStream(int k, FILE* stream) {
  const char* mode = k == 0 ? "r" : "w";
  if (freopen(kNullDevice, mode, stream) != nullptr) return 1;
  // Some runtimes will not reopen a stream they started without a handle:
  // its descriptor gets the null device, and the stream that descriptor.
  int fd = _open(kNullDevice, k == 0 ? _O_RDONLY : _O_WRONLY);
  if (fd < 0) return 0;
  int moved = fd == k || _dup2(fd, k) == 0;
  if (fd != k) _close(fd);
#ifndef _UCRT
  if (moved) stream->_file = k;
#endif
  return moved;
}

Entry EntryOf(const char* name) {
  Entry e;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) {
    // A FIFO or a device under the name is listed, but gives no attributes.
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(name, &found);
    if (h == INVALID_HANDLE_VALUE) return e;
    FindClose(h);
    e.kind = kOtherEntry;
    return e;
  }
  const DWORD kNoFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  e.kind = data.dwFileAttributes & kNoFile ? kOtherEntry : kPlainFile;
  e.stamp = static_cast<long long>(data.ftLastWriteTime.dwHighDateTime) << 32 |
            data.ftLastWriteTime.dwLowDateTime;
  if (e.kind == kOtherEntry) return e;
  // Opened for its attributes only, which no other program's hold prevents.
  HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return e;  // the attributes hold
  if (!HereAsNamed(h, name)) e.kind = kOtherEntry;
  CloseHandle(h);
  return e;
}

int ListedAs(const char* name, const char* listed) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(name, &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return strcmp(found.cFileName, listed) == 0;
}

// Returns 1 when h can be a standard stream: a file, a pipe or a console (or
// another character device, such as NUL). Under Wine a stream that a POSIX
// shell closed comes as the working folder, and the closed ones after it as
// Wine's own connections, which look like pipes: *afterFolder says that one
// came.
static int StreamHandle(HANDLE h, int* afterFolder) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return 0;
  FILE_STANDARD_INFO info;
  switch (GetFileType(h)) {
    case FILE_TYPE_CHAR:
      return 1;
    case FILE_TYPE_PIPE:
      return !*afterFolder;
    case FILE_TYPE_DISK:
      if (!GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) || !info.Directory)
        return 1;
      *afterFolder = 1;
      return 0;
  }
  return 0;
}

int StdStreamsValid() {
  static const DWORD kStd[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  FILE* const streams[3] = {stdin, stdout, stderr};
  int afterFolder = 0;
  for (int k = 0; k < 3; k++) {
    if (StreamHandle(GetStdHandle(kStd[k]), &afterFolder)) continue;
    if (!NullStream(k, streams[k])) return 0;
    SetStdHandle(kStd[k], reinterpret_cast<HANDLE>(_get_osfhandle(k)));
  }
  return 1;
}

// Opens the lock file under its name for this run alone, made where it is
// missing and deleted when the run ends. Returns its handle, or
// INVALID_HANDLE_VALUE with *error the system's reason: ERROR_NOT_SAME_DEVICE
// where what opened is no plain file of the folder's own (left as it is).
static HANDLE OpenLock(DWORD* error) {
  HANDLE h = CreateFileA(
      kLockName, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  *error = GetLastError();
  if (h == INVALID_HANDLE_VALUE || HereAsNamed(h, kLockName)) return h;
  // Put there since it was looked at: keep it, whatever it is.
  FILE_DISPOSITION_INFO keep = {FALSE};
  SetFileInformationByHandle(h, FileDispositionInfo, &keep, sizeof keep);
  CloseHandle(h);
  *error = ERROR_NOT_SAME_DEVICE;
  return INVALID_HANDLE_VALUE;
}

// The lock file, opened without sharing, keeps a second run out; the system
// deletes it when the run ends, however it ends. A link planted under its
// name is refused before the open that would delete what it leads to. A run
// letting go leaves its file for a moment deleted but listed, or gone between
// two looks: whatever looks amiss is looked at again for about a second, and
// only what stays so is refused.
int LockFolder(FolderLock* lock) {
  for (int waited = 0;; waited += kRetryMs) {
    bool last = waited >= kRetryLimitMs;
    DWORD error = ERROR_NOT_SAME_DEVICE;
    HANDLE h = EntryOf(kLockName).kind == kOtherEntry ? INVALID_HANDLE_VALUE : OpenLock(&error);
    if (h != INVALID_HANDLE_VALUE) {
      lock->handle = reinterpret_cast<intptr_t>(h);
      return kLocked;
    }
    if (error == ERROR_SHARING_VIOLATION) return kLockBusy;
    DWORD attributes = GetFileAttributesA(kLockName);
    bool none = attributes == INVALID_FILE_ATTRIBUTES;
    bool amiss = error == ERROR_NOT_SAME_DEVICE;  // no plain file of the folder's own
    bool passing = amiss || error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND;
    // No lock file, and none can be made: no other run can lock here either.
    // A read-only one stays; so does one of another user, or a link, once
    // looked at long enough.
    if (!passing || last || (!none && (attributes & FILE_ATTRIBUTE_READONLY)))
      return none && !amiss ? kLockNone : kLockRefused;
    Sleep(kRetryMs);
  }
}

void UnlockFolder(const FolderLock& lock) {
  if (lock.handle >= 0) CloseHandle(reinterpret_cast<HANDLE>(lock.handle));
}

int MoveOver(const char* from, const char* to) {
  // A link is never moved, nor moved over: either could reach outside.
  Entry source = EntryOf(from);
  if (source.kind == kNoEntry) return kMoveMissing;
  if (source.kind != kPlainFile || EntryOf(to).kind == kOtherEntry) return kMoveFailed;
  for (int waited = 0;; waited += kRetryMs) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return kMoveMissing;
    if (!Transient(error) || waited >= kRetryLimitMs) return kMoveFailed;
    Sleep(kRetryMs);
  }
}

FILE* OpenRegular(const char* name) {
  FILE* f = fopen(name, "r");
  if (f == nullptr) return nullptr;
  if (HereAsNamed(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), name)) return f;
  fclose(f);
  return nullptr;
}

// Removes the plain file name and creates it anew. Returns the handle, or
// INVALID_HANDLE_VALUE.
static HANDLE CreateFresh(const char* name) {
  for (int waited = 0;; waited += kRetryMs) {
    DeleteFileA(name);
    HANDLE h =
        CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    DWORD error = GetLastError();
    // A name still held by another program is gone only when it lets go.
    if ((!Transient(error) && error != ERROR_FILE_EXISTS) || waited >= kRetryLimitMs) return h;
    Sleep(kRetryMs);
  }
}

// Creates name anew as a stream with the C runtime's translation mode.
static FILE* FreshStream(const char* name, int translation, const char* mode) {
  // Deleting a link here could delete what it leads to (so it does under Wine).
  if (EntryOf(name).kind == kOtherEntry) return nullptr;
  HANDLE h = CreateFresh(name);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | translation);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  FILE* f = _fdopen(fd, mode);
  if (f == nullptr) _close(fd);
  return f;
}

// A text stream like fopen's "w": every line end written as CR LF.
FILE* OpenFresh(const char* name) {
  return FreshStream(name, _O_TEXT, "w");
}

FILE* OpenFreshBinary(const char* name) {
  return FreshStream(name, _O_BINARY, "wb");
}

int CloseSynced(FILE* f, const char* /*replaced*/) {
  int failed = fflush(f) != 0;
  failed |= !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))));
  return failed | CloseFile(f);
}

// MoveFileEx writes a renaming through where the system honours it; the
// folder's handle flushed puts its entries on the disk also where it does
// not (Wine on a POSIX file system syncs the folder for it).
void SyncFolder() {
  HANDLE here = CreateFileW(L".", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (here == INVALID_HANDLE_VALUE) return;
  FlushFileBuffers(here);
  CloseHandle(here);
}

int RemoveFile(const char* name) {
  Entry entry = EntryOf(name);
  if (entry.kind == kNoEntry) return 0;
  // A folder stays, and a link too: deleting one could delete what it leads to.
  if (entry.kind == kOtherEntry) return kRemoveFailed;
  for (int waited = 0;; waited += kRetryMs) {
    // A file another program holds, sharing its deletion, keeps its name
    // until that program lets go.
    if (DeleteFileA(name)) return EntryOf(name).kind == kNoEntry ? 0 : kRemoveHeld;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
    if (!Transient(error)) return kRemoveFailed;
    if (waited >= kRetryLimitMs) return kRemoveHeld;
    Sleep(kRetryMs);
  }
}
