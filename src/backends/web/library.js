// The module's side of the page (WebBackend.cpp calls these): the events
// the page queued, the wait that wakes on them, the picture, the speaker,
// the title, the output and the end; and the program's files, a tree of
// folders in memory (`Module.folder`) that page.js fills from its store
// and keeps there. The page itself is page.js.
mergeInto(LibraryManager.library, {
  // Each node a folder (`kids`) or a file (`data`, of which `size` bytes
  // count); descriptors 0, 1 and 2 are the terminal, whose input is empty.
  $VF__postset: 'VF.root = VF.node(true); Module["folder"] = VF;',
  $VF: {
    root: null,
    cwd: '',  // as names joined by '/', each after a '/'
    fds: [{ tty: 0 }, { tty: 1 }, { tty: 2 }],
    inos: 1,
    stamps: 0,
    node: function(dir) {
      return { dir: dir, kids: dir ? new Map() : null, data: new Uint8Array(0), size: 0,
               mode: dir ? 0x41ed : 0x81a4, mtime: Date.now(), stamp: 0, ino: VF.inos++ };
    },
    // A path's folder, its last name ('' for a folder itself) and that
    // name's node (undefined when there is none), with the folder's own
    // path; a missing folder on the way throws its error number.
    walk: function(path) {
      var names = (path[0] === '/' ? path : VF.cwd + '/' + path).split('/');
      var last = names.pop(), up = [VF.root], on = [];
      if (last === '..') names.push(last);
      for (var i = 0; i < names.length; ++i) {
        var name = names[i];
        if (name === '' || name === '.') continue;
        if (name === '..') { if (on.length) { up.pop(); on.pop(); } continue; }
        var next = up[up.length - 1].kids.get(name);
        if (!next) throw {{{ cDefine('ENOENT') }}};
        if (!next.dir) throw {{{ cDefine('ENOTDIR') }}};
        up.push(next);
        on.push(name);
      }
      var dir = up[up.length - 1], folder = on.length ? '/' + on.join('/') : '';
      if (last === '' || last === '.' || last === '..')
        return { dir: dir, name: '', node: dir, path: folder };
      return { dir: dir, name: last, node: dir.kids.get(last), path: folder + '/' + last };
    },
    touch: function(node) {
      node.mtime = Date.now();
      node.stamp = ++VF.stamps;
    },
    find: function(path) {
      var at = VF.walk(path);
      if (!at.node) throw {{{ cDefine('ENOENT') }}};
      return at;
    },
    // The program's names are bytes as its dialogs type them (Latin-1): each
    // byte is the character of that number, as the page's store names it.
    str: function(ptr) {
      var s = '';
      while (HEAPU8[ptr]) s += String.fromCharCode(HEAPU8[ptr++]);
      return s;
    },
    // A name into memory as those bytes, with its 0; false where it has no
    // such bytes or no room.
    put: function(s, ptr, room) {
      if (s.length >= room || /[^\x01-\xff]/.test(s)) return false;
      for (var i = 0; i < s.length; ++i) HEAPU8[ptr + i] = s.charCodeAt(i);
      HEAPU8[ptr + s.length] = 0;
      return true;
    },
    // A path of the program's, relative to a folder's descriptor or the working folder.
    at: function(dirfd, path) {
      path = VF.str(path);
      if (path[0] === '/' || dirfd === {{{ cDefine('AT_FDCWD') }}}) return path;
      var f = VF.fd(dirfd);
      if (!f.node || !f.node.dir) throw {{{ cDefine('ENOTDIR') }}};
      return f.path + '/' + path;
    },
    fd: function(fd) {
      var f = VF.fds[fd];
      if (!f) throw {{{ cDefine('EBADF') }}};
      return f;
    },
    free: function(from) {
      while (VF.fds[from]) ++from;
      return from;
    },
    // Runs a call, a thrown error number as its result (negated where the
    // C library wants it so).
    call: function(f, wasi) {
      try { return f(); } catch (e) { if (typeof e === 'number') return wasi ? e : -e; throw e; }
    },
    stat: function(node, buf) {
      var tty = !node, sec = tty ? 0 : Math.floor(node.mtime / 1000);
      var ns = tty ? 0 : (node.mtime % 1000) * 1000000;
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_dev, '1', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.__st_dev_padding, '0', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.__st_ino_truncated, 'tty ? 1 : node.ino', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_mode, 'tty ? 0x2190 : node.mode', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_nlink, '1', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_uid, '0', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_gid, '0', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_rdev, '0', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.__st_rdev_padding, '0', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_size, 'tty ? 0 : node.dir ? 4096 : node.size', 'i64') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_blksize, '4096', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_blocks, 'tty ? 0 : Math.ceil(node.size / 512)', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_atim.tv_sec, 'sec', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_atim.tv_nsec, 'ns', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_mtim.tv_sec, 'sec', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_mtim.tv_nsec, 'ns', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_ctim.tv_sec, 'sec', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_ctim.tv_nsec, 'ns', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_ino, 'tty ? 1 : node.ino', 'i64') }}};
      return 0;
    },
    // Bytes between memory (iovecs) and an open file at `pos`, or the terminal.
    move: function(f, iov, count, pos, write, pnum) {
      var done = 0, node = f.node;
      if (node && node.dir) throw {{{ cDefine('EISDIR') }}};
      for (var i = 0; i < count; ++i) {
        var at = HEAP32[(iov >> 2) + 2 * i], n = HEAP32[(iov >> 2) + 2 * i + 1];
        if (!node) {
          if (write && f.tty === 2) err(UTF8ArrayToString(HEAPU8.slice(at, at + n), 0));
          if (write) done += n;
          continue;
        }
        if (write) {
          if (pos + n > node.data.length) {
            var grown = new Uint8Array(Math.max(pos + n, node.data.length * 2, 256));
            grown.set(node.data.subarray(0, node.size));
            node.data = grown;
          }
          if (pos > node.size) node.data.fill(0, node.size, pos);
          node.data.set(HEAPU8.subarray(at, at + n), pos);
          node.size = Math.max(node.size, pos + n);
          VF.touch(node);
        } else {
          n = Math.max(0, Math.min(n, node.size - pos));
          HEAPU8.set(node.data.subarray(pos, pos + n), at);
        }
        pos += n;
        done += n;
        if (!write && n === 0) break;
      }
      HEAP32[pnum >> 2] = done;
      return pos;
    },
    // The page's side: whole files, folders and the names of a folder's files.
    mkdir: function(path) {
      var at = VF.walk(path);
      if (at.node) throw {{{ cDefine('EEXIST') }}};
      at.dir.kids.set(at.name, VF.node(true));
    },
    readFile: function(path) {
      var node = VF.find(path).node;
      return node.data.slice(0, node.size);
    },
    writeFile: function(path, bytes) {
      var at = VF.walk(path);
      var node = at.node || VF.node(false);
      node.data = new Uint8Array(bytes);
      node.size = node.data.length;
      VF.touch(node);
      at.dir.kids.set(at.name, node);
    },
    unlink: function(path) {
      var at = VF.find(path);
      at.dir.kids.delete(at.name);
    },
    files: function(path) {
      var names = [];
      VF.find(path).node.kids.forEach(function(node, name) { if (!node.dir) names.push(name); });
      return names;
    },
    size: function(path) { return VF.find(path).node.size; },
    // A number that each write to the file changes, never the same for two
    // writes to any files, so that a copy of it can tell it is behind.
    stamp: function(path) { return VF.find(path).node.stamp; },
  },

  // The C library's system calls, over that tree.
  __syscall_open__deps: ['$VF'],
  __syscall_open: function(path, flags, varargs) {
    return VF.call(function() {
      var at = VF.walk(VF.str(path)), node = at.node;
      var write = (flags & {{{ cDefine('O_ACCMODE') }}}) !== {{{ cDefine('O_RDONLY') }}};
      if (node) {
        if ((flags & {{{ cDefine('O_CREAT') }}}) && (flags & {{{ cDefine('O_EXCL') }}})) throw {{{ cDefine('EEXIST') }}};
        if (node.dir && write) throw {{{ cDefine('EISDIR') }}};
        if (!node.dir && (flags & {{{ cDefine('O_DIRECTORY') }}})) throw {{{ cDefine('ENOTDIR') }}};
        if (write && (flags & {{{ cDefine('O_TRUNC') }}})) { node.size = 0; VF.touch(node); }
      } else {
        if (!(flags & {{{ cDefine('O_CREAT') }}}) || !at.name) throw {{{ cDefine('ENOENT') }}};
        node = VF.node(false);
        node.mode = 0x8000 | ((varargs ? HEAP32[varargs >> 2] : 0) & 0xfff);
        at.dir.kids.set(at.name, node);
      }
      var fd = VF.free(3);
      VF.fds[fd] = { node: node, pos: 0, flags: flags, path: at.path, dents: null };
      return fd;
    });
  },
  __syscall_unlink__deps: ['$VF'],
  __syscall_unlink: function(path) {
    return VF.call(function() {
      var at = VF.find(VF.str(path));
      if (at.node.dir) throw {{{ cDefine('EISDIR') }}};
      at.dir.kids.delete(at.name);
      return 0;
    });
  },
  __syscall_mkdir__deps: ['$VF'],
  __syscall_mkdir: function(path, mode) {
    return VF.call(function() {
      VF.mkdir(VF.str(path));
      return 0;
    });
  },
  __syscall_chdir__deps: ['$VF'],
  __syscall_chdir: function(path) {
    return VF.call(function() {
      var at = VF.find(VF.str(path));
      if (!at.node.dir) throw {{{ cDefine('ENOTDIR') }}};
      VF.cwd = at.path;
      return 0;
    });
  },
  __syscall_getcwd__deps: ['$VF'],
  __syscall_getcwd: function(buf, size) {
    return VF.put(VF.cwd || '/', buf, size) ? buf : -{{{ cDefine('ERANGE') }}};
  },
  __syscall_renameat__deps: ['$VF'],
  __syscall_renameat: function(olddirfd, oldpath, newdirfd, newpath) {
    return VF.call(function() {
      var from = VF.find(VF.at(olddirfd, oldpath)), to = VF.walk(VF.at(newdirfd, newpath));
      if (!from.name || !to.name) throw {{{ cDefine('EBUSY') }}};
      if (to.node === from.node) return 0;
      if (to.node && to.node.dir !== from.node.dir) throw to.node.dir ? {{{ cDefine('EISDIR') }}} : {{{ cDefine('ENOTDIR') }}};
      if (to.node && to.node.dir && to.node.kids.size) throw {{{ cDefine('ENOTEMPTY') }}};
      from.dir.kids.delete(from.name);
      to.dir.kids.set(to.name, from.node);
      return 0;
    });
  },
  // No hard links here.
  __syscall_linkat: function(olddirfd, oldpath, newdirfd, newpath, flags) {
    return -{{{ cDefine('EMLINK') }}};
  },
  __syscall_readlink__deps: ['$VF'],
  __syscall_readlink: function(path, buf, size) {
    return VF.call(function() {
      VF.find(VF.str(path));
      return -{{{ cDefine('EINVAL') }}};  // no symbolic links either
    });
  },
  __syscall_faccessat__deps: ['$VF'],
  __syscall_faccessat: function(dirfd, path, amode, flags) {
    return VF.call(function() {
      var node = VF.find(VF.at(dirfd, path)).node;
      if ((amode & 4 && !(node.mode & 0x100)) || (amode & 2 && !(node.mode & 0x80)) ||
          (amode & 1 && !(node.mode & 0x40)))
        throw {{{ cDefine('EACCES') }}};
      return 0;
    });
  },
  __syscall_chmod__deps: ['$VF'],
  __syscall_chmod: function(path, mode) {
    return VF.call(function() {
      var node = VF.find(VF.str(path)).node;
      node.mode = (node.mode & ~0xfff) | (mode & 0xfff);
      return 0;
    });
  },
  __syscall_fchmod__deps: ['$VF'],
  __syscall_fchmod: function(fd, mode) {
    return VF.call(function() {
      var node = VF.fd(fd).node;
      if (node) node.mode = (node.mode & ~0xfff) | (mode & 0xfff);
      return 0;
    });
  },
  __syscall_chown32__deps: ['$VF'],
  __syscall_chown32: function(path, owner, group) {
    return VF.call(function() { VF.find(VF.str(path)); return 0; });
  },
  __syscall_fchown32__deps: ['$VF'],
  __syscall_fchown32: function(fd, owner, group) {
    return VF.call(function() { VF.fd(fd); return 0; });
  },
  __syscall_geteuid32: function() { return 0; },
  __syscall_getegid32: function() { return 0; },
  __syscall_dup3__deps: ['$VF'],
  __syscall_dup3: function(fd, to, flags) {
    return VF.call(function() {
      var f = VF.fd(fd);
      if (fd === to) throw {{{ cDefine('EINVAL') }}};
      VF.fds[to] = f;
      return to;
    });
  },
  __syscall_fcntl64__deps: ['$VF'],
  __syscall_fcntl64: function(fd, cmd, varargs) {
    return VF.call(function() {
      var f = VF.fd(fd);
      if (cmd === {{{ cDefine('F_GETFD') }}} || cmd === {{{ cDefine('F_SETFD') }}} || cmd === {{{ cDefine('F_SETFL') }}}) return 0;
      if (cmd === {{{ cDefine('F_GETFL') }}}) return f.flags || {{{ cDefine('O_RDWR') }}};
      if (cmd === {{{ cDefine('F_DUPFD') }}} || cmd === 1030) {  // F_DUPFD_CLOEXEC
        var to = VF.free(HEAP32[varargs >> 2]);
        VF.fds[to] = f;
        return to;
      }
      throw {{{ cDefine('EINVAL') }}};
    });
  },
  __syscall_stat64__deps: ['$VF'],
  __syscall_stat64: function(path, buf) {
    return VF.call(function() { return VF.stat(VF.find(VF.str(path)).node, buf); });
  },
  __syscall_lstat64__deps: ['$VF'],
  __syscall_lstat64: function(path, buf) {
    return VF.call(function() { return VF.stat(VF.find(VF.str(path)).node, buf); });
  },
  __syscall_fstat64__deps: ['$VF'],
  __syscall_fstat64: function(fd, buf) {
    return VF.call(function() { return VF.stat(VF.fd(fd).node, buf); });
  },
  __syscall_fstatat64__deps: ['$VF'],
  __syscall_fstatat64: function(dirfd, path, buf, flags) {
    return VF.call(function() {
      if ((flags & {{{ cDefine('AT_EMPTY_PATH') }}}) && !HEAPU8[path]) return VF.stat(VF.fd(dirfd).node, buf);
      return VF.stat(VF.find(VF.at(dirfd, path)).node, buf);
    });
  },
  __syscall_ftruncate64__deps: ['$VF'],
  __syscall_ftruncate64: function(fd, low, high) {
    return VF.call(function() {
      var node = VF.fd(fd).node, size = low >>> 0;
      if (!node || node.dir || high) throw {{{ cDefine('EINVAL') }}};
      if (size > node.size) {
        var grown = new Uint8Array(size);
        grown.set(node.data.subarray(0, node.size));
        node.data = grown;
      }
      node.size = size;
      VF.touch(node);
      return 0;
    });
  },
  // A folder's entries: ".", ".." and its names, one record each (a name
  // beyond Latin-1, which no dialog could type, is not among them).
  __syscall_getdents64__deps: ['$VF'],
  __syscall_getdents64: function(fd, dirp, count) {
    return VF.call(function() {
      var f = VF.fd(fd), size = {{{ C_STRUCTS.dirent.__size__ }}}, done = 0;
      if (!f.node || !f.node.dir) throw {{{ cDefine('ENOTDIR') }}};
      if (!f.dents) {
        f.dents = [['.', f.node], ['..', f.node]].concat(Array.from(f.node.kids).filter(
          function(entry) { return !/[^\x01-\xff]/.test(entry[0]); }));
      }
      while (f.pos < f.dents.length && done + size <= count) {
        var entry = f.dents[f.pos++], at = dirp + done;
        {{{ makeSetValue('at', C_STRUCTS.dirent.d_ino, 'entry[1].ino', 'i64') }}};
        {{{ makeSetValue('at', C_STRUCTS.dirent.d_off, 'f.pos * size', 'i64') }}};
        {{{ makeSetValue('at', C_STRUCTS.dirent.d_reclen, 'size', 'i16') }}};
        {{{ makeSetValue('at', C_STRUCTS.dirent.d_type, 'entry[1].dir ? 4 : 8', 'i8') }}};
        VF.put(entry[0], at + {{{ C_STRUCTS.dirent.d_name }}}, 256);
        done += size;
      }
      return done;
    });
  },
  fd_close__deps: ['$VF'],
  fd_close: function(fd) {
    return VF.call(function() { VF.fd(fd); delete VF.fds[fd]; return 0; }, true);
  },
  fd_read__deps: ['$VF'],
  fd_read: function(fd, iov, count, pnum) {
    return VF.call(function() {
      var f = VF.fd(fd);
      f.pos = VF.move(f, iov, count, f.pos, false, pnum);
      return 0;
    }, true);
  },
  fd_write__deps: ['$VF'],
  fd_write: function(fd, iov, count, pnum) {
    return VF.call(function() {
      var f = VF.fd(fd);
      if (f.node && (f.flags & {{{ cDefine('O_APPEND') }}})) f.pos = f.node.size;
      f.pos = VF.move(f, iov, count, f.pos, true, pnum);
      return 0;
    }, true);
  },
  fd_pread__deps: ['$VF'],
  fd_pread: function(fd, iov, count, {{{ defineI64Param('offset') }}}, pnum) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    return VF.call(function() {
      VF.move(VF.fd(fd), iov, count, offset_low >>> 0, false, pnum);
      return 0;
    }, true);
  },
  fd_pwrite__deps: ['$VF'],
  fd_pwrite: function(fd, iov, count, {{{ defineI64Param('offset') }}}, pnum) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    return VF.call(function() {
      VF.move(VF.fd(fd), iov, count, offset_low >>> 0, true, pnum);
      return 0;
    }, true);
  },
  fd_seek__deps: ['$VF'],
  fd_seek: function(fd, {{{ defineI64Param('offset') }}}, whence, newOffset) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    return VF.call(function() {
      var f = VF.fd(fd), to = offset_high * 0x100000000 + (offset_low >>> 0);
      if (!f.node) throw {{{ cDefine('ESPIPE') }}};
      if (whence === {{{ cDefine('SEEK_CUR') }}}) to += f.pos;
      else if (whence === {{{ cDefine('SEEK_END') }}}) to += f.node.size;
      else if (whence !== {{{ cDefine('SEEK_SET') }}}) throw {{{ cDefine('EINVAL') }}};
      if (to < 0) throw {{{ cDefine('EINVAL') }}};
      f.pos = to;
      if (f.node.dir && to === 0) f.dents = null;
      {{{ makeSetValue('newOffset', '0', 'to', 'i64') }}};
      return 0;
    }, true);
  },
  fd_fdstat_get__deps: ['$VF'],
  fd_fdstat_get: function(fd, pbuf) {
    return VF.call(function() {
      var node = VF.fd(fd).node;
      var type = !node ? {{{ cDefine('__WASI_FILETYPE_CHARACTER_DEVICE') }}} :
                 node.dir ? {{{ cDefine('__WASI_FILETYPE_DIRECTORY') }}} : {{{ cDefine('__WASI_FILETYPE_REGULAR_FILE') }}};
      {{{ makeSetValue('pbuf', C_STRUCTS.__wasi_fdstat_t.fs_filetype, 'type', 'i8') }}};
      return 0;
    }, true);
  },

  // Sleeps at most `ms` milliseconds (negative: until an event), waking at
  // once when the page queues an event.
  vurn_wait__deps: ['$Asyncify'],
  vurn_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var page = Module.page;
      if (page.events.length) { wakeUp(0); return; }
      page.waiting();
      var done = false, timer = 0;
      var wake = function() {
        if (done) return;
        done = true;
        if (timer) clearTimeout(timer);
        page.waker = null;
        wakeUp(0);
      };
      page.waker = wake;
      if (ms >= 0) timer = setTimeout(wake, ms);
    });
  },

  // The next queued event: 0 none, 1 key (key and code written as UTF-8,
  // info[0] the modifiers), 2 pointer (info: kind, x, y in frame pixels),
  // 3 break.
  vurn_next_event: function(key, keyRoom, code, codeRoom, info) {
    var e = Module.page.events.shift();
    if (!e) return 0;
    if (e.type === 1) {
      stringToUTF8(e.key, key, keyRoom);
      stringToUTF8(e.code, code, codeRoom);
      HEAP32[info >> 2] = e.modifiers;
    } else if (e.type === 2) {
      HEAP32[info >> 2] = e.kind;
      HEAP32[(info >> 2) + 1] = e.x;
      HEAP32[(info >> 2) + 2] = e.y;
      HEAP32[(info >> 2) + 3] = e.mods;
    }
    return e.type;
  },

  vurn_events_waiting: function() {
    return Module.page.events.length;
  },

  // 640 x 480 colour numbers at `frame`, with the palette as 0xRRGGBB.
  vurn_present: function(frame, palette) {
    Module.page.present(HEAPU8.subarray(frame, frame + 640 * 480),
                        HEAPU32.subarray(palette >> 2, (palette >> 2) + 16));
  },

  vurn_now_ms: function() {
    return performance.now();
  },

  vurn_tone: function(hertz, startMs, lengthMs) {
    Module.page.tone(hertz, startMs, lengthMs);
  },

  vurn_title: function(text) {
    Module.page.title(UTF8ToString(text));
  },

  vurn_output: function(stream, bytes, size) {
    Module.page.output(stream, HEAPU8.slice(bytes, bytes + size));
  },

  // The folder as the program left it to the page's store (page.js), `why`
  // 0 a keep point, 1 a save, 2 the end: 0 once kept, 1 the store is full,
  // 2 it refused, 3 this tab only reads the folder.
  vurn_sync__deps: ['$Asyncify'],
  vurn_sync: function(why) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.page.keep(why).then(wakeUp, function() { wakeUp(2); });
    });
  },

  vurn_fullscreen: function() {
    Module.page.fullscreen();
  },

  vurn_ended: function(code) {
    Module.page.ended(code);
  },
});
