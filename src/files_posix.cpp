// The files of a run on POSIX systems: the lock of the working folder,
// replacing renames, the work file made fresh, only files read, and the
// result put on the disk before it takes the host's file's place.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files.h"
#include "report.h"

// ---------------------------------------------------------------- POSIX

Entry EntryOf(const char* name) {
  Entry e;
  struct stat st;
  if (lstat(name, &st) != 0) {
    // A name that cannot even be looked at is taken for something in the way.
    if (errno != ENOENT) e.kind = kOtherEntry;
    return e;
  }
  e.kind = S_ISREG(st.st_mode) ? kPlainFile : kOtherEntry;
  e.stamp = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return e;
}

int StdStreamsValid() {
  for (int fd = 0; fd < 3; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as the ones below it are open.
    int got = open(kNullDevice, fd == 0 ? O_RDONLY : O_WRONLY);
    if (got != fd) {
      if (got >= 0) close(got);
      return 0;
    }
  }
  return 1;
}

// Returns 1 when the open file fd is the one under name.
static int Named(int fd, const char* name) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(name, &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Locks through the lock file, made where it is missing, for a folder that
// cannot be opened for reading or keeps no lock on itself. Returns as
// LockFolder does.
static int LockThroughFile(FolderLock* lock) {
  // A run that lets go removes the file it held: a lock taken on a file that
  // is no longer the one under the name is no lock, and is taken again.
  for (int tries = 0; tries < 3; tries++) {
    struct stat st;
    bool there = lstat(kLockName, &st) == 0;
    if (there && !S_ISREG(st.st_mode)) return kLockRefused;
    int fd = open(kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      int error = errno;
      there = lstat(kLockName, &st) == 0;
      // None there, and none can be made: no other run can lock here either.
      bool none = !there && (error == EACCES || error == EPERM || error == EROFS);
      return none ? kLockNone : kLockRefused;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      close(fd);
      return error == EWOULDBLOCK ? kLockBusy : kLockNone;  // a file system that keeps no locks
    }
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Named(fd, kLockName)) {
      lock->handle = fd;
      lock->isFile = true;
      return kLocked;
    }
    close(fd);
  }
  return kLockBusy;
}

// The lock is on the folder itself, so no file appears in it; the system
// lets go of it when the run ends, however it ends.
int LockFolder(FolderLock* lock) {
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock->handle = fd;
      return kLocked;
    }
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return kLockBusy;
  }
  return LockThroughFile(lock);
}

// The lock file goes while it is still held; a killed run leaves it, unheld,
// for the next run to take.
void UnlockFolder(const FolderLock& lock) {
  if (lock.handle < 0) return;
  int fd = static_cast<int>(lock.handle);
  if (lock.isFile && Named(fd, kLockName)) unlink(kLockName);
  close(fd);
}

int MoveOver(const char* from, const char* to) {
  if (rename(from, to) == 0) return 0;
  return errno == ENOENT ? kMoveMissing : kMoveFailed;
}

FILE* OpenRegular(const char* name) {
  // Without blocking: a FIFO would wait here for a writer that never comes.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // A folder passes: reading it fails, and says so.
  int file = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
  FILE* f = file && fcntl(fd, F_SETFL, 0) == 0 ? fdopen(fd, "r") : nullptr;
  if (f == nullptr) close(fd);
  return f;
}

FILE* OpenFresh(const char* name) {
  struct stat st;
  // The entry goes, not what it points at: a planted link leads nowhere.
  if (lstat(name, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(name);
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (f == nullptr) close(fd);
  return f;
}

int CloseSynced(FILE* f, const char* replaced) {
  int failed = fflush(f) != 0;
  struct stat st;
  // The result is the host's file anew: it keeps who may read and write it
  // (where the file system keeps no such bits, it stays as it was made).
  if (stat(replaced, &st) == 0) fchmod(fileno(f), st.st_mode & 0777);
  failed |= fsync(fileno(f)) != 0;
  return failed | CloseFile(f);
}

int ListedAs(const char* name, const char* listed) {
  struct stat st;
  return strcmp(name, listed) == 0 && lstat(name, &st) == 0;
}

void SyncFolder() {
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// POSIX streams write every byte as it is.
FILE* OpenFreshBinary(const char* name) {
  return OpenFresh(name);
}

int RemoveFile(const char* name) {
  return unlink(name) == 0 || errno == ENOENT ? 0 : kRemoveFailed;
}
