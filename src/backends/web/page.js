// The page around the editor's module (vurnmap.js): the cover that unlocks
// sound, the picture scaled to the window, the keys and the pointer queued
// for the program, Web Audio for its tones, the files panel and the end.
// `vurnTest` shows the tests what the page did.
'use strict';
(function () {
  const Folder = '/levels';
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(640, 480);
  const pixels = new Uint32Array(image.data.buffer);
  const stage = document.getElementById('stage');

  const test = (window.vurnTest = {
    tones: [],         // every tone given to Web Audio: hertz, start and length in ms
    frames: 0,         // frames presented
    exitCode: null,    // how the last run ended
    endMessage: '',
    notes: [],         // what the page said on its start (rescue copies found)
    running: false,
    palette: null,     // the 16 colours as 0xRRGGBB
    started: 0,        // runs started
    kept: 0,           // the program's syncs to storage that the browser confirmed
    // The names in the editor's folder, and a file's bytes as base64.
    files() { return folderNames(); },
    audioState() { return audio ? audio.state : 'none'; },
    readFile(name) { return bytesToBase64(fs().readFile(Folder + '/' + name)); },
    // A file's bytes as IndexedDB holds them (base64), or null.
    stored(name) {
      return new Promise((resolve, reject) => {
        const open = indexedDB.open(Folder);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
          const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(Folder + '/' + name);
          get.onsuccess = () => {
            db.close();
            resolve(get.result && get.result.contents ? bytesToBase64(get.result.contents) : null);
          };
          get.onerror = () => { db.close(); reject(get.error); };
        };
      });
    },
    // The canvas read back as colour numbers (255 where no colour fits), base64.
    screen() {
      const data = context.getImageData(0, 0, 640, 480).data;
      const index = new Map();
      this.palette.forEach((rgb, i) => index.set(rgb, i));
      let text = '';
      const row = new Uint8Array(640);
      for (let y = 0; y < 480; ++y) {
        for (let x = 0; x < 640; ++x) {
          const p = (y * 640 + x) * 4;
          const rgb = (data[p] << 16) | (data[p + 1] << 8) | data[p + 2];
          const i = index.get(rgb);
          row[x] = i === undefined ? 255 : i;
        }
        text += String.fromCharCode.apply(null, row);
      }
      return btoa(text);
    },
  });

  function bytesToBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return btoa(text);
  }

  let module = null;   // the running instance
  let audio = null;    // the AudioContext, made on the first click or key
  let toneEndAt = 0;   // audio time where the last tone queued ends
  let toneEndMs = 0;   // the program's time of that end
  let output = [];     // this run's standard output and error, as text

  // ---- The picture, whole-number scaled to fit, centred on black ----
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const w = stage.clientWidth * ratio, h = stage.clientHeight * ratio;
    const scale = Math.max(1, Math.floor(Math.min(w / 640, h / 480)));
    canvas.style.width = (640 * scale) / ratio + 'px';
    canvas.style.height = (480 * scale) / ratio + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    e.currentTarget.blur();
    fullscreen();
  });

  let colours = null;
  function present(frame, palette) {
    if (!colours) {
      colours = new Uint32Array(16);
      test.palette = Array.from(palette);
      for (let i = 0; i < 16; ++i) {
        const c = palette[i];  // to the canvas's bytes R, G, B, A in memory order
        colours[i] = 0xff000000 | ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
      }
    }
    for (let i = 0; i < 640 * 480; ++i) pixels[i] = colours[frame[i] & 15];
    context.putImageData(image, 0, 0);
    if (!test.frames) test.firstFrameAt = performance.now();
    ++test.frames;
  }

  // ---- Sound: the speaker's square wave ----
  function unlockAudio() {
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (Context) audio = new Context();
    }
    if (audio && audio.state === 'suspended') audio.resume();
  }

  // A tone of the program's clock, kept at its distance from the one before.
  function tone(hertz, startMs, lengthMs) {
    if (!audio) return;
    const now = audio.currentTime;
    let at = toneEndAt + (startMs - toneEndMs) / 1000;
    if (at < now) at = now;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hertz;
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(at);
    oscillator.stop(at + lengthMs / 1000);
    toneEndAt = at + lengthMs / 1000;
    toneEndMs = startMs + lengthMs;
    test.tones.push({ hertz: oscillator.frequency.value, startMs, lengthMs, type: oscillator.type });
    if (test.tones.length === 37) test.bannerAt = performance.now();
  }

  // ---- Input, queued for the program ----
  function queue(event) {
    if (!module || !test.running) return;
    const page = module.page;
    page.events.push(event);
    // The program wakes once the events of this task are all queued, so that
    // keys typed ahead are taken together, with one frame after them.
    if (page.waker && !page.wakeQueued) {
      page.wakeQueued = true;
      queueMicrotask(() => {
        page.wakeQueued = false;
        if (page.waker) page.waker();
      });
    }
  }

  const ModifierOnly = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock'];
  window.addEventListener('keydown', (e) => {
    if (!cover.hidden) {
      // A modifier alone unlocks no sound in browsers.
      if (ModifierOnly.includes(e.key)) return;
      e.preventDefault();
      start();
      return;
    }
    if (!test.running) return;
    e.preventDefault();
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                      (e.metaKey ? 8 : 0) | (e.getModifierState('AltGraph') ? 16 : 0);
    queue({ type: 1, key: e.key || '', code: e.code || '', modifiers });
  });

  // Pointer positions as frame pixels; off the picture they lie outside it.
  function framePoint(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor(((e.clientX - r.left) * 640) / r.width),
            Math.floor(((e.clientY - r.top) * 480) / r.height)];
  }
  // The left and middle buttons drag; the right one only presses. Each
  // event carries the modifier keys held, and a press whether it was the
  // second click of a double-click. A drag goes on outside the picture.
  const Kinds = { 0: [1, 2, 3], 1: [5, 6, 7] };  // press, move, release per button
  const held = { 0: false, 1: false };
  const ButtonMask = { 0: 1, 1: 4 };
  function pointerMods(e, clicks) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (clicks >= 2 ? 8 : 0);
  }
  stage.addEventListener('mousedown', (e) => {
    if (!test.running || !cover.hidden) return;
    if (e.button === 1) e.preventDefault();  // no scrolling on the middle button
    const [x, y] = framePoint(e);
    const mods = pointerMods(e, e.detail);
    if (e.button in Kinds) {
      held[e.button] = true;
      queue({ type: 2, kind: Kinds[e.button][0], x, y, mods });
    } else if (e.button === 2) {
      queue({ type: 2, kind: 4, x, y, mods });
    }
  });
  window.addEventListener('mousemove', (e) => {
    for (const button of [0, 1]) {
      if (!held[button]) continue;
      const [x, y] = framePoint(e);
      const mods = pointerMods(e, 0);
      if (!(e.buttons & ButtonMask[button])) {  // the release went elsewhere
        held[button] = false;
        queue({ type: 2, kind: Kinds[button][2], x, y, mods });
      } else {
        queue({ type: 2, kind: Kinds[button][1], x, y, mods });
      }
    }
  });
  window.addEventListener('mouseup', (e) => {
    if (!(e.button in Kinds) || !held[e.button]) return;
    held[e.button] = false;
    const [x, y] = framePoint(e);
    queue({ type: 2, kind: Kinds[e.button][2], x, y, mods: pointerMods(e, 0) });
  });
  stage.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- The folder in the browser's storage ----
  function fs() { return module && module.FS; }

  function sync(then) {
    if (!fs()) return;
    fs().syncfs(false, (err) => {
      refreshFiles();
      if (then) then(err);
    });
  }

  function folderNames() {
    if (!fs()) return [];
    return fs().readdir(Folder).filter((n) => n !== '.' && n !== '..' &&
      fs().isFile(fs().stat(Folder + '/' + n).mode)).sort();
  }

  const fileList = document.getElementById('files');
  function refreshFiles() {
    fileList.textContent = '';
    for (const name of folderNames()) {
      const li = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      label.title = fs().stat(Folder + '/' + name).size + ' bytes';
      const down = document.createElement('button');
      down.textContent = 'Download';
      down.addEventListener('click', (e) => { e.currentTarget.blur(); download(name); });
      const remove = document.createElement('button');
      remove.textContent = 'Remove';
      remove.addEventListener('click', (e) => { e.currentTarget.blur(); removeFile(name); });
      li.append(label, down, remove);
      fileList.append(li);
    }
  }

  function download(name) {
    const bytes = fs().readFile(Folder + '/' + name);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function removeFile(name) {
    if (!confirm('Remove ' + name + ' from the editor\'s folder?')) return;
    fs().unlink(Folder + '/' + name);
    sync();
  }

  // Files from the computer: a plain name, into the folder, kept in storage.
  async function takeFiles(files) {
    if (!fs()) return;
    for (const file of files) {
      const name = file.name.replace(/[\/\\]/g, '_');
      const bytes = new Uint8Array(await file.arrayBuffer());
      fs().writeFile(Folder + '/' + name, bytes);
    }
    sync(() => { test.filesTaken = (test.filesTaken || 0) + files.length; });
  }
  const upload = document.getElementById('upload');
  upload.addEventListener('change', () => {
    takeFiles(Array.from(upload.files));
    upload.value = '';
    upload.blur();
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files.length) takeFiles(Array.from(e.dataTransfer.files));
  });

  // ---- Runs of the program ----
  const notes = document.getElementById('notes');
  function say(text) {
    test.notes.push(text);
    const p = document.createElement('div');
    p.textContent = text;
    notes.append(p);
  }

  // Mounts the folder and loads it from storage before main runs; the sample
  // level goes in on the first visit, and rescue copies are told about.
  // ---- A real folder of the computer (Chromium's folder picker) ----
  // The folder's files are read into memory at the start; every sync of
  // the program (a save's flush, the keep points, the end) writes the files
  // that changed back to the folder and takes away the ones that went, and
  // the save waits until the folder has them.
  let diskFolder = null;
  let diskWritten = new Map();  // name -> the time of the bytes the folder holds
  let diskQueue = Promise.resolve();

  async function writeBack(FS) {
    const names = folderNames();
    for (const name of names) {
      const time = FS.stat(Folder + '/' + name).mtime.getTime();
      if (diskWritten.get(name) === time) continue;
      const handle = await diskFolder.getFileHandle(name, { create: true });
      const writable = await handle.createWritable();
      await writable.write(FS.readFile(Folder + '/' + name));
      await writable.close();
      diskWritten.set(name, time);
    }
    for (const name of Array.from(diskWritten.keys())) {
      if (names.includes(name)) continue;
      diskWritten.delete(name);
      try { await diskFolder.removeEntry(name); } catch (e) { /* gone already */ }
    }
  }

  function diskFileSystem(FS) {
    return Object.assign({}, FS.filesystems.MEMFS, {
      syncfs(mount, populate, callback) {
        diskQueue = diskQueue.then(() => writeBack(FS)).then(() => callback(null),
                                                             (e) => callback(e));
      },
    });
  }

  async function readDiskFolder(FS) {
    diskWritten = new Map();
    for await (const [name, handle] of diskFolder.entries()) {
      if (handle.kind !== 'file' || name.includes('/')) continue;
      const file = await handle.getFile();
      FS.writeFile(Folder + '/' + name, new Uint8Array(await file.arrayBuffer()));
      diskWritten.set(name, FS.stat(Folder + '/' + name).mtime.getTime());
    }
  }

  function loadFolder(m) {
    const FS = m.FS;
    FS.mkdir(Folder);
    if (diskFolder) {
      FS.mount(diskFileSystem(FS), {}, Folder);
      m.addRunDependency('folder');
      readDiskFolder(FS).then(() => {
        for (const name of folderNames())
          if (name.endsWith('.rescue'))
            say('Edits not saved last time are kept in ' + name + ': open it with o and its name.');
      }, (e) => say('The folder could not be read: ' + e)).then(() => {
        refreshFiles();
        test.ready = true;
        m.removeRunDependency('folder');
      });
      return;
    }
    FS.mount(FS.filesystems.IDBFS, {}, Folder);
    m.addRunDependency('folder');
    FS.syncfs(true, async (err) => {
      if (err) say('The browser keeps no files for this page: ' + err);
      if (test.started === 1 && folderNames().length === 0) {
        try {
          const response = await fetch('map.txt');
          if (response.ok) {
            FS.writeFile(Folder + '/map.txt', new Uint8Array(await response.arrayBuffer()));
            await new Promise((done) => FS.syncfs(false, done));
          }
        } catch (e) {
          say('The sample level could not be fetched: ' + e);
        }
      }
      refreshFiles();
      test.ready = true;  // main may start
      m.removeRunDependency('folder');
    });
  }

  function text(bytes) {
    let s = '';
    for (const b of bytes) s += String.fromCharCode(b);
    return s;
  }

  const cover = document.getElementById('cover');
  const end = document.getElementById('end');

  // Rescue copies in storage, told about as the page opens.
  function tellRescues() {
    const open = indexedDB.open(Folder);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return; }
      const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => {
        db.close();
        for (const path of keys.result) {
          const name = String(path).slice(Folder.length + 1);
          if (name.endsWith('.rescue') && !name.includes('/'))
            say('Edits not saved last time are kept in ' + name + ': open it with o and its name.');
        }
        test.rescuesTold = true;
      };
    };
  }
  tellRescues();

  function ended(code) {
    test.running = false;
    held[0] = held[1] = false;
    const lines = output.join('').split('\n').filter((l) => l.trim() !== '');
    test.exitCode = code;
    test.endMessage = lines.join('\n');
    document.getElementById('end-code').textContent =
      'The editor ended with exit code ' + code + '.';
    document.getElementById('end-message').textContent = test.endMessage;
    end.hidden = false;
    refreshFiles();
  }

  // A run of the program. The first is made as the page opens, so that the
  // module is fetched, compiled and its folder loaded while the cover waits
  // for the click that unlocks sound; main starts at that click.
  let releaseCover = null;
  function run(behindCover) {
    ++test.started;
    output = [];
    test.exitCode = null;
    test.endMessage = '';
    end.hidden = true;
    test.running = !behindCover;
    const page = { events: [], waker: null, present, tone, fullscreen, ended,
                   synced: (ok) => { if (ok) ++test.kept; refreshFiles(); },
                   waiting: () => { test.idle = true; if (test.onWait) test.onWait(); },
                   title: (t) => { document.title = t; },
                   output: (stream, bytes) => { output.push(text(bytes)); } };
    VurnModule({
      page,
      noExitRuntime: true,
      preRun: [(m) => {
        module = m;
        loadFolder(m);
        if (behindCover && !test.running) {
          m.addRunDependency('cover');
          releaseCover = () => m.removeRunDependency('cover');
        }
      }],
      print: () => {},
      printErr: (t) => console.warn(t),
    });
  }

  function start() {
    if (cover.hidden) return;
    test.startedAt = performance.now();
    cover.hidden = true;
    unlockAudio();
    test.running = true;
    test.releasedAt = performance.now();  // after the audio's start, which takes its time
    if (releaseCover) releaseCover();  // else the pre-run step, yet to come, sees the click
  }
  cover.addEventListener('click', (e) => {
    if (e.target.closest('.disk-folder')) return;
    start();
  });

  // Starts (or starts again) in a folder of the computer, in a run of its own.
  function startInFolder(handle) {
    diskFolder = handle;
    document.getElementById('folder-name').textContent =
      'Working in the folder ' + handle.name + ' of this computer.';
    cover.hidden = true;
    unlockAudio();
    test.startedAt = test.releasedAt = performance.now();
    run(false);
  }
  test.startInFolder = startInFolder;
  for (const button of document.querySelectorAll('.disk-folder')) {
    if (!window.showDirectoryPicker) continue;
    button.hidden = false;
    button.addEventListener('click', async (e) => {
      e.currentTarget.blur();
      try {
        startInFolder(await window.showDirectoryPicker({ mode: 'readwrite' }));
      } catch (err) {
        if (err.name !== 'AbortError') say('No folder: ' + err.message);
      }
    });
  }
  document.getElementById('again').addEventListener('click', (e) => {
    e.currentTarget.blur();
    unlockAudio();
    run(false);
  });
  run(true);
})();
