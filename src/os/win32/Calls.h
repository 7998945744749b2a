// SPDX-License-Identifier: MIT
// The counted calls of the file steps on this system (os/FileCalls.h says
// how a test makes one fail): descriptors of the C library over the
// system's handles, names in UTF-8, files always in binary mode.
#pragma once
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "os/FileCalls.h"

int CallOpen(const char* path, int flags, mode_t mode = 0);
ssize_t CallRead(int fd, void* buffer, size_t size);
ssize_t CallWrite(int fd, const void* data, size_t size);
ssize_t CallPread(int fd, void* buffer, size_t size, off_t offset);
ssize_t CallPwrite(int fd, const void* data, size_t size, off_t offset);
int CallFsync(int fd);
int CallClose(int fd);
int CallFstat(int fd, struct stat* st);
int CallStat(const char* path, struct stat* st);
int CallLstat(const char* path, struct stat* st);
ssize_t CallReadlink(const char* path, char* buffer, size_t size);
int CallAccess(const char* path, int how);
int CallFchown(int fd, uid_t uid, gid_t gid);
int CallFchmod(int fd, mode_t mode);
int CallFtruncate(int fd, off_t length);
int CallLinkat(const char* from, const char* to, int flags);
int CallRename(const char* from, const char* to);
int CallRenameNoReplace(const char* from, const char* to);
ssize_t CallListxattr(const char* path, char* list, size_t size);
ssize_t CallGetxattr(const char* path, const char* name, void* value, size_t size);
int CallFsetxattr(int fd, const char* name, const void* value, size_t size);
int CallFremovexattr(int fd, const char* name);
// 0 when the open file is a regular file on a disk, EINVAL when it is not,
// else the errno of the look.
int CallIsRegular(int fd);
