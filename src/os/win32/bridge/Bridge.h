// SPDX-License-Identifier: MIT
// The POSIX calls that parts of the program still make directly, as this
// system offers them: names in UTF-8 turned to UTF-16 at the system, files
// always in binary mode, a rename that replaces. Included before every
// source of the Windows build; the native services of os/ are in the other
// files of os/win32/. Each part of the program that moves behind an os/
// header takes its calls out of here.
#pragma once

#ifdef __cplusplus
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#else
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#endif
#include <direct.h>
#include <dirent.h>
#include <fcntl.h>
#include <io.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

// Names as long as on the program's other systems (UTF-8 takes up to
// three bytes for a character that UTF-16 holds in one).
#undef PATH_MAX
#define PATH_MAX 4096

typedef unsigned int uid_t;
typedef unsigned int gid_t;
typedef unsigned int nlink_t;
#ifndef _POSIX
typedef _sigset_t sigset_t;
#endif

#ifndef O_CLOEXEC
#define O_CLOEXEC O_NOINHERIT
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef AT_FDCWD
#define AT_FDCWD (-100)
#endif
#ifndef AT_SYMLINK_FOLLOW
#define AT_SYMLINK_FOLLOW 0x400
#endif
#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_IFSOCK
#define S_IFSOCK 0xC000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) (((m)&S_IFMT) == S_IFSOCK)
#endif
#ifndef S_ISVTX
#define S_ISVTX 01000
#endif
#ifndef EDQUOT
#define EDQUOT 122
#endif
#ifndef SIG_BLOCK
#define SIG_BLOCK 0
#define SIG_UNBLOCK 1
#define SIG_SETMASK 2
#endif

// The file's facts: the system's own structure under the name the program
// uses, filled from the file's attributes (links, size, read-only).
#undef stat
#undef fstat
struct vurn_stat {
  _dev_t st_dev;
  _ino_t st_ino;
  unsigned short st_mode;
  nlink_t st_nlink;
  uid_t st_uid;
  gid_t st_gid;
  _dev_t st_rdev;
  __int64 st_size;
  __time64_t st_atime;
  __time64_t st_mtime;
  __time64_t st_ctime;
};
#define stat vurn_stat
#define fstat vurn_fstat
#define lstat vurn_stat
int vurn_stat(const char* path, struct vurn_stat* st);
int vurn_fstat(int fd, struct vurn_stat* st);

int vurn_open(const char* path, int flags, ...);
#define open vurn_open
int vurn_mkdir(const char* path, int mode);
#define mkdir vurn_mkdir
int vurn_unlink(const char* path);
#define unlink vurn_unlink
int vurn_chmod(const char* path, int mode);
#define chmod vurn_chmod
int vurn_access(const char* path, int how);
#define access vurn_access
int vurn_chdir(const char* path);
#define chdir vurn_chdir
char* vurn_getcwd(char* buffer, size_t size);
#define getcwd vurn_getcwd
int vurn_rename(const char* from, const char* to);
#define rename vurn_rename
FILE* vurn_fopen(const char* path, const char* how);
#define fopen vurn_fopen
char* vurn_getenv(const char* name);
#define getenv vurn_getenv
int vurn_isatty(int fd);
#define isatty vurn_isatty

ssize_t readlink(const char* path, char* buffer, size_t size);
char* realpath(const char* path, char* resolved);
ssize_t pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset);
int fsync(int fd);
int fchmod(int fd, mode_t mode);
int fchown(int fd, uid_t uid, gid_t gid);
int vurn_ftruncate(int fd, off_t length);
#undef ftruncate
#define ftruncate vurn_ftruncate
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
int link(const char* from, const char* to);
int mkostemp(char* pattern, int flags);
uid_t geteuid(void);
uid_t getuid(void);
gid_t getegid(void);
int getgroups(int size, gid_t* list);
int kill(pid_t pid, int signal);

// The system has no signal masks: the end hooks hold the program's thread
// still instead (os/win32/Signals.cpp).
int sigfillset(sigset_t* set);
int sigemptyset(sigset_t* set);
int sigaddset(sigset_t* set, int signal);
int sigprocmask(int how, const sigset_t* set, sigset_t* old);

// Folder listing with UTF-8 names.
typedef struct vurn_dir vurn_dir;
struct vurn_dirent {
  char d_name[1024];
};
#define DIR vurn_dir
#define dirent vurn_dirent
#define opendir vurn_opendir
#define readdir vurn_readdir
#define closedir vurn_closedir
vurn_dir* vurn_opendir(const char* path);
struct vurn_dirent* vurn_readdir(vurn_dir* dir);
int vurn_closedir(vurn_dir* dir);

#ifdef __cplusplus
}
namespace std {
using ::vurn_fopen;
using ::vurn_getenv;
using ::vurn_rename;
}  // namespace std
#endif
