// The files of a run: the host's exchange file, the work file and the folder
// they lie in. Every name is taken in the working folder, and nothing is ever
// written outside it.
#ifndef VELDRAN_FILES_H
#define VELDRAN_FILES_H

#include <cstdint>
#include <cstdio>

const int kMoveMissing = 1;  // MoveOver found no file to move
const int kMoveFailed = 2;   // MoveOver could not move it

// The lock file: where it stands, one run holds it at a time.
const char kLockName[] = "JWC_LOCK.$$$";

const int kRemoveFailed = 1;  // RemoveFile left the file
const int kRemoveHeld = 2;    // RemoveFile left it: another program holds it open

// The null device, where a standard stream the command starts without goes.
#ifdef _WIN32
const char kNullDevice[] = "NUL";
#else
const char kNullDevice[] = "/dev/null";
#endif

// What LockFolder found.
enum {
  kLocked,       // this run holds the folder's lock
  kLockBusy,     // another run holds it
  kLockRefused,  // the lock file stands there but cannot be opened: no lock is taken
  kLockNone      // no run can lock this folder: this one goes on without
};

// The one lock of the working folder, as LockFolder took it.
struct FolderLock {
  intptr_t handle = -1;  // the open folder or lock file; -1 for none
  bool isFile = false;   // POSIX: held through the lock file, which goes with the lock
};

// What stands under a name in the working folder, looked at without
// following a link.
enum {
  kNoEntry,    // nothing
  kPlainFile,  // a file of its own in the folder
  kOtherEntry  // a link, folder, FIFO, socket or device: never the host's records
};
struct Entry {
  int kind = kNoEntry;  // kNoEntry, kPlainFile or kOtherEntry
  long long stamp = 0;  // time of the last write, in the system's units: for comparing
};

// Returns what stands under name.
Entry EntryOf(const char* name);

// Returns 1 when the entry that name answers to is listed as listed, case
// included: on Windows, where "jwc_temp.txt" also finds "JWC_TEMP.TXT", this
// tells the two apart; elsewhere the two names are two entries.
int ListedAs(const char* name, const char* listed);

// Prints "Cannot DOING file: NAME \n" on standard error. Returns status.
int CannotFile(const char* doing, const char* name, int status);

// Makes descriptors 0, 1 and 2 valid, on the null device where one is closed
// (on Windows also where one is no file, pipe or console), so that no file
// opened later takes the place of a standard stream. Returns 1, or 0 when
// that could not be done.
int StdStreamsValid();

// Takes the one lock of the working folder for this run into *lock. Returns
// kLocked, kLockBusy, kLockRefused or kLockNone.
int LockFolder(FolderLock* lock);
void UnlockFolder(const FolderLock& lock);

// Renames from to to, replacing whatever file to names. Returns 0,
// kMoveMissing or kMoveFailed; on Windows also kMoveFailed, moving nothing,
// when either name holds anything but a plain file.
int MoveOver(const char* from, const char* to);

// Opens name for reading as a text stream. Returns nullptr when it cannot be
// opened or is no file (a FIFO or a device; on Windows also a link or a
// folder); a folder opens where the system lets it.
FILE* OpenRegular(const char* name);

// Creates name anew for writing as a text stream, whatever entry that is not
// a folder held the name before (on Windows: that is a plain file). Returns
// nullptr when it cannot.
FILE* OpenFresh(const char* name);

// OpenFresh for a binary stream: every byte written as it is, on every system.
FILE* OpenFreshBinary(const char* name);

// Removes the file name; a folder stays. Returns 0 when no file of that name
// is left, kRemoveHeld when another program holds it open (Windows), else
// kRemoveFailed when it could not be removed.
int RemoveFile(const char* name);

// Closes f. Returns 0, or 1 when its last writes or the close failed.
int CloseFile(FILE* f);

// Closes f as the file that is to replace the file replaced: gives it that
// file's permission bits and puts its bytes on the disk first. Returns 0, or
// 1 when anything failed.
int CloseSynced(FILE* f, const char* replaced);

// Puts the folder's entries on the disk; a failure changes nothing.
void SyncFolder();

#endif
