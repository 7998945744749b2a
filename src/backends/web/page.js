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
    // A file's bytes as the page's store holds them (base64), or null.
    stored(name) {
      return openStore().then((db) => new Promise((resolve, reject) => {
        const get = db.transaction(Files).objectStore(Files).get(name);
        get.onsuccess = () => { db.close(); resolve(get.result ? bytesToBase64(get.result) : null); };
        get.onerror = () => { db.close(); reject(get.error); };
      }));
    },
    storeName: null,   // the IndexedDB database of this page's folder
    writer: null,      // whether this tab keeps the folder (null: not known yet)
    keepResults: [],   // what each keep of the program's gave: 0 kept, 1 full, 2 refused, 3 read-only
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
  // The wheel: a step each notch (100 pixels of a finer wheel or a pad's
  // scrolling), as the pack view pages by it; the page itself never scrolls.
  let wheelRest = 0;
  stage.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (!test.running || !cover.hidden) return;
    const [x, y] = framePoint(e);
    wheelRest += e.deltaMode === 0 ? e.deltaY : e.deltaMode === 1 ? e.deltaY * 100 / 3 : e.deltaY * 100;
    for (let steps = 0; Math.abs(wheelRest) >= 100 && steps < 16; ++steps) {
      queue({ type: 2, kind: wheelRest > 0 ? 9 : 8, x, y, mods: pointerMods(e, 0) });
      wheelRest -= Math.sign(wheelRest) * 100;
    }
    if (Math.abs(wheelRest) >= 100) wheelRest = 0;
  }, { passive: false });
  window.addEventListener('mouseup', (e) => {
    if (!(e.button in Kinds) || !held[e.button]) return;
    held[e.button] = false;
    const [x, y] = framePoint(e);
    queue({ type: 2, kind: Kinds[e.button][2], x, y, mods: pointerMods(e, 0) });
  });
  stage.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- The folder in the browser's storage ----
  // The page's own store: one IndexedDB database per place the page is
  // hosted at, one record per file (its bytes under its name). The program
  // works on the in-memory folder; each of its keeps (a save's flush and
  // rename, a keep point, the end) writes what changed in one transaction
  // and tells the program how it went. Only the tab that holds the folder's
  // lock writes; the others read it.
  const Files = 'files';
  const StoreName = 'vurnmap:' + location.pathname.replace(/[^/]*$/, '');
  const RescueKey = StoreName + '|';  // localStorage keys of the last-resort copies
  test.storeName = StoreName;
  const Kept = 0, Full = 1, Refused = 2, ReadOnly = 3;
  let kept = new Map();      // name -> the bytes the store holds, as this tab knows them
  let writer = false;
  let storeMissing = '';     // why there is no store, when there is none
  let keepQueue = Promise.resolve(Kept);
  let unkept = false;        // the last keep failed: edits only in memory (or localStorage)

  function openStore() {
    return new Promise((resolve, reject) => {
      const open = indexedDB.open(StoreName, 1);
      open.onupgradeneeded = () => open.result.createObjectStore(Files);
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
      open.onblocked = () => reject(new Error('the store is held by an older page'));
    });
  }
  let database = null;
  function store() {
    if (!database) database = openStore();
    return database;
  }

  function fs() { return module && module.folder; }
  function path(name) { return Folder + '/' + name; }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function folderNames() {
    if (!fs()) return [];
    return fs().files(Folder).sort();
  }

  // The store's whole folder: name -> bytes.
  async function readStore() {
    const db = await store();
    return new Promise((resolve, reject) => {
      const all = new Map();
      const cursor = db.transaction(Files).objectStore(Files).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { resolve(all); return; }
        all.set(String(c.key), new Uint8Array(c.value));
        c.continue();
      };
      cursor.onerror = () => reject(cursor.error);
    });
  }

  // What the folder changed since the store last had it, in one
  // transaction: every change kept, or none.
  async function writeStore(why) {
    if (!writer) return why === 1 ? ReadOnly : Kept;
    const names = folderNames();
    const puts = [];
    for (const name of names) {
      const bytes = fs().readFile(path(name));
      if (!sameBytes(kept.get(name), bytes)) puts.push([name, bytes]);
    }
    const drops = Array.from(kept.keys()).filter((n) => !names.includes(n));
    if (!puts.length && !drops.length) return Kept;
    let db;
    try { db = await store(); } catch (e) { return Refused; }
    return new Promise((resolve) => {
      const failed = (error) => {
        test.lastStoreError = error ? error.name + ': ' + error.message : 'aborted';
        resolve(error && error.name === 'QuotaExceededError' ? Full : Refused);
      };
      let tx;
      try {
        tx = db.transaction(Files, 'readwrite');
        const files = tx.objectStore(Files);
        for (const [name, bytes] of puts) files.put(bytes, name);
        for (const name of drops) files.delete(name);
      } catch (e) {
        if (tx) try { tx.abort(); } catch (ignored) { /* done already */ }
        failed(e);
        return;
      }
      tx.oncomplete = () => {
        for (const [name, bytes] of puts) kept.set(name, bytes);
        for (const name of drops) kept.delete(name);
        resolve(Kept);
      };
      tx.onabort = () => failed(tx.error);
    });
  }

  // A keep of the program's, after the ones before it.
  function keep(why) {
    keepQueue = keepQueue.then(() => (diskFolder ? writeBack(fs()).then(() => Kept, () => Refused)
                                                 : writeStore(why)))
      .catch(() => Refused)
      .then((result) => {
        test.keepResults.push(result);
        if (result === Kept) ++test.kept;
        if (result === Full || result === Refused) keptElsewhere(result);
        else if (unkept && result === Kept && !folderNames().some(
          (n) => n[0] !== '.' && !sameBytes(kept.get(n), fs().readFile(path(n))))) {
          unkept = false;
          toldWhere = '';
          clearRescues();
          say('The browser\'s storage has the folder again.');
        }
        refreshFiles();
        return result;
      });
    return keepQueue;
  }

  // The last resort when the store takes nothing: the changed files go to
  // localStorage too, and the page says where the edits are.
  let toldWhere = '';
  function keptElsewhere(result) {
    unkept = true;
    const cause = result === Full ? 'is full' : 'refused to keep the edits';
    const names = folderNames().filter((n) => n[0] !== '.' &&
                                       !sameBytes(kept.get(n), fs().readFile(path(n))));
    let inLocal = 0;
    try {
      for (const name of names) {
        localStorage.setItem(RescueKey + name, bytesToBase64(fs().readFile(path(name))));
        ++inLocal;
      }
    } catch (e) { /* localStorage is full or off */ }
    const where = names.length ? names.join(', ') : 'the folder';
    const line = 'The browser\'s storage ' + cause + ': the edits are in ' + where +
        ' in this page\'s memory (download them from the files list)' +
        (inLocal === names.length && names.length
          ? ' and in the browser\'s localStorage, which the next visit puts back.'
          : '; nothing else has them, so download them before the tab closes.');
    if (line !== toldWhere) say(line);
    toldWhere = line;
  }

  function clearRescues() {
    try {
      for (let i = localStorage.length - 1; i >= 0; --i) {
        const key = localStorage.key(i);
        if (key && key.startsWith(RescueKey)) localStorage.removeItem(key);
      }
    } catch (e) { /* nothing to clear */ }
  }

  // The copies that only localStorage kept, back into the folder.
  function takeRescues(FS) {
    const back = [];
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (!key || !key.startsWith(RescueKey)) continue;
        const name = key.slice(RescueKey.length);
        const text = atob(localStorage.getItem(key));
        FS.writeFile(path(name), Uint8Array.from(text, (c) => c.charCodeAt(0)));
        back.push(name);
      }
    } catch (e) { /* none readable */ }
    if (back.length) {
      say('Edits that only this browser\'s localStorage kept are back in the folder: ' +
          back.join(', ') + '.');
    }
    return back.length > 0;
  }

  // ---- One writer per folder: the tab that holds the folder's lock ----
  const notes = document.getElementById('notes');
  function say(text) {
    test.notes.push(text);
    const p = document.createElement('div');
    p.textContent = text;
    notes.append(p);
  }

  const folderLock = new Promise((resolve) => {
    if (!navigator.locks) { writer = true; resolve(); return; }
    navigator.locks.request(StoreName, { ifAvailable: true }, (lock) => {
      if (lock) {
        writer = true;
        resolve();
        return new Promise(() => {});  // held while the page lives
      }
      say('Another tab has this folder open: this tab only reads it, and a save here is ' +
          'refused (error 150) until that tab closes.');
      resolve();
      navigator.locks.request(StoreName, () => {
        takeOver();
        return new Promise(() => {});
      });
      return null;
    });
  }).then(() => { test.writer = writer; });

  // The other tab went: this one takes the folder over, with the files that
  // tab changed meanwhile (unless this tab changed them too).
  async function takeOver() {
    writer = true;
    try {
      const now = await readStore();
      if (fs()) {
        for (const [name, bytes] of now) {
          const mine = folderNames().includes(name) ? fs().readFile(path(name)) : null;
          if (!mine || sameBytes(mine, kept.get(name))) fs().writeFile(path(name), bytes);
        }
        for (const name of Array.from(kept.keys())) {
          if (!now.has(name) && folderNames().includes(name) &&
              sameBytes(fs().readFile(path(name)), kept.get(name)))
            fs().unlink(path(name));
        }
      }
      kept = now;
    } catch (e) { /* the next keep writes what this tab has */ }
    say('The other tab closed: this tab keeps the folder now.');
    test.writer = true;  // the take-over done, the line said
    refreshFiles();
  }

  const fileList = document.getElementById('files');
  function refreshFiles() {
    fileList.textContent = '';
    for (const name of folderNames()) {
      const li = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      label.title = fs().size(path(name)) + ' bytes';
      const down = document.createElement('button');
      down.textContent = 'Download';
      down.addEventListener('click', (e) => { e.currentTarget.blur(); download(name); });
      const remove = document.createElement('button');
      remove.textContent = 'Remove';
      remove.addEventListener('click', (e) => { e.currentTarget.blur(); removeFile(name); });
      li.append(label, down, remove);
      fileList.append(li);
    }
    showLevels();
  }

  function download(name, bytes) {
    if (!bytes) bytes = fs().readFile(path(name));
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // ---- A whole pack in one file: a zip, its files stored as they are ----
  const CrcTable = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = CrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  // The zip of `files` ([name, bytes] pairs, names of plain ASCII).
  function zipOf(files) {
    const parts = [], central = [];
    let offset = 0;
    for (const [name, bytes] of files) {
      const nameBytes = new TextEncoder().encode(name), crc = crc32(bytes);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 10, true);   // version needed: stored files
      local.setUint32(14, crc, true);
      local.setUint32(18, bytes.length, true);
      local.setUint32(22, bytes.length, true);
      local.setUint16(26, nameBytes.length, true);
      const entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, 0x02014b50, true);
      entry.setUint16(4, 10, true);
      entry.setUint16(6, 10, true);
      entry.setUint32(16, crc, true);
      entry.setUint32(20, bytes.length, true);
      entry.setUint32(24, bytes.length, true);
      entry.setUint16(28, nameBytes.length, true);
      entry.setUint32(42, offset, true);
      parts.push(new Uint8Array(local.buffer), nameBytes, bytes);
      central.push(new Uint8Array(entry.buffer), nameBytes);
      offset += 30 + nameBytes.length + bytes.length;
    }
    const size = central.reduce((n, p) => n + p.length, 0);
    const tail = new DataView(new ArrayBuffer(22));
    tail.setUint32(0, 0x06054b50, true);
    tail.setUint16(8, files.length, true);
    tail.setUint16(10, files.length, true);
    tail.setUint32(12, size, true);
    tail.setUint32(16, offset, true);
    const all = new Uint8Array(offset + size + 22);
    let at = 0;
    for (const p of parts.concat(central, [new Uint8Array(tail.buffer)])) { all.set(p, at); at += p.length; }
    return all;
  }
  // The files of a zip as [name, bytes] pairs (stored or deflated; the last
  // part of each name), or an error for what is no zip this can read.
  async function unzip(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 65557); --i)
      if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
    if (end < 0) throw new Error('no zip file');
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const files = [];
    for (let n = 0; n < count; ++n) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) throw new Error('a broken zip file');
      const method = view.getUint16(at + 10, true), packed = view.getUint32(at + 20, true);
      const nameLength = view.getUint16(at + 28, true), extra = view.getUint16(at + 30, true);
      const comment = view.getUint16(at + 32, true), local = view.getUint32(at + 42, true);
      const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + nameLength + extra + comment;
      if (name.endsWith('/')) continue;  // a folder
      if (local + 30 > bytes.length || view.getUint32(local, true) !== 0x04034b50) throw new Error('a broken zip file');
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      const data = bytes.subarray(start, start + packed);
      let out;
      if (method === 0) {
        out = data.slice();
      } else if (method === 8 && typeof DecompressionStream === 'function') {
        const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
        out = new Uint8Array(await new Response(stream).arrayBuffer());
      } else {
        throw new Error(name + ' is packed in a way this page cannot unpack');
      }
      files.push([name.slice(name.lastIndexOf('/') + 1), out]);
    }
    return files;
  }
  function packName() {
    return diskFolder ? diskFolder.name + '.zip' : 'pack.zip';
  }
  function downloadPack() {
    if (!fs()) return;
    const files = levelNames().map((name) => [name, fs().readFile(path(name))]);
    if (files.length === 0) { say('The folder has no files to download.'); return; }
    download(packName(), zipOf(files));
  }
  document.getElementById('download-all').addEventListener('click', (e) => {
    e.currentTarget.blur();
    downloadPack();
  });

  function removeFile(name) {
    if (!confirm('Remove ' + name + ' from the editor\'s folder?')) return;
    fs().unlink(path(name));
    keep(0);
  }

  // Why a name cannot go into the folder as it is, or '' when it can: the
  // names the save and open dialogs can type. They type Latin-1, a byte a
  // character, and the folder names each file by those characters, so a
  // name such as niveau-été.txt opens as it is typed.
  function refusedName(name) {
    if (name === '' || name === '.' || name === '..') return 'no file can have that name';
    if (name.length > 255) return 'the editor takes names of 255 characters at most';
    if (!/^[\x20-\x7e\xa0-\xff]+$/.test(name))
      return 'the editor\'s dialogs type only Latin-1 letters, digits and signs ' +
             '(no emoji, no other script): rename it first';
    return '';
  }

  // Files from the computer: a plain name, into the folder, kept in storage;
  // one over a name the folder has asks first.
  async function takeFiles(chosen) {
    if (!fs()) return;
    let taken = 0;
    // A zip stands for the files in it, a whole pack at once.
    const files = [];
    for (const file of chosen) {
      if (!/\.zip$/i.test(file.name)) { files.push(file); continue; }
      try {
        for (const [name, bytes] of await unzip(new Uint8Array(await file.arrayBuffer())))
          files.push({ name, arrayBuffer: async () => bytes });
      } catch (e) {
        say('"' + file.name + '" was not unpacked: ' + e.message + '.');
      }
    }
    for (const file of files) {
      const name = file.name.replace(/[\/\\]/g, '_');
      const why = refusedName(name);
      if (why) {
        say('"' + file.name + '" was not taken: ' + why + '.');
        continue;
      }
      if (folderNames().includes(name) &&
          !confirm(name + ' is in the editor\'s folder already. Replace it?')) {
        say(name + ' was kept as it was.');
        continue;
      }
      try {
        fs().writeFile(path(name), new Uint8Array(await file.arrayBuffer()));
        ++taken;
      } catch (e) {
        say('"' + file.name + '" could not be read: ' + e.message);
      }
    }
    keep(0).then(() => { test.filesTaken = (test.filesTaken || 0) + taken; test.batches = (test.batches || 0) + 1; });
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

  // ---- A real folder of the computer (Chromium's folder picker) ----
  // The folder's files are read into memory at the start; every keep of
  // the program (a save's flush, the keep points, the end) writes the files
  // that changed back to the folder and takes away the ones that went, and
  // the save waits until the folder has them.
  let diskFolder = null;
  let diskWritten = new Map();  // name -> the stamp of the bytes the folder holds

  async function writeBack(FS) {
    const names = folderNames();
    for (const name of names) {
      const time = FS.stamp(path(name));
      if (diskWritten.get(name) === time) continue;
      const handle = await diskFolder.getFileHandle(name, { create: true });
      const writable = await handle.createWritable();
      await writable.write(FS.readFile(path(name)));
      await writable.close();
      diskWritten.set(name, time);
    }
    for (const name of Array.from(diskWritten.keys())) {
      if (names.includes(name)) continue;
      diskWritten.delete(name);
      try { await diskFolder.removeEntry(name); } catch (e) { /* gone already */ }
    }
  }

  async function readDiskFolder(FS) {
    diskWritten = new Map();
    for await (const [name, handle] of diskFolder.entries()) {
      if (handle.kind !== 'file' || name.includes('/')) continue;
      const why = refusedName(name);
      if (why) {
        say('"' + name + '" of the folder is left out: ' + why + '.');
        continue;
      }
      const file = await handle.getFile();
      FS.writeFile(path(name), new Uint8Array(await file.arrayBuffer()));
      diskWritten.set(name, FS.stamp(path(name)));
    }
  }

  function tellRescues() {
    for (const name of folderNames())
      if (name.endsWith('.rescue') || /\.rescue\.\d+$/.test(name))
        say('Edits not saved last time are kept in ' + name + ': open it with o and its name.');
    test.rescuesTold = true;
  }

  // Fills the in-memory folder before main runs: from the folder of the
  // computer, or from the store (with the sample on the first visit).
  let told = false;
  function loadFolder(m) {
    const FS = m.folder;
    FS.mkdir(Folder);
    m.addRunDependency('folder');
    const loaded = diskFolder ? readDiskFolder(FS) : folderLock.then(async () => {
      try {
        const now = await readStore();
        for (const [name, bytes] of now) FS.writeFile(path(name), bytes);
        kept = now;
        test.visits = test.visits || 0;
      } catch (e) {
        storeMissing = e.message || String(e);
        say('The browser keeps no files for this page (' + storeMissing +
            '): the folder lives in this tab only.');
        writer = false;
      }
      const back = takeRescues(FS);
      if (kept.size === 0 && !back && folderNames().length === 0) await putSample(FS);
      if (back) await writeStore(0).then((r) => { if (r === Kept) clearRescues(); });
    });
    loaded.catch((e) => say('The folder could not be read: ' + e)).then(() => {
      if (!told) { told = true; tellRescues(); }
      refreshFiles();
      test.ready = true;  // main may start
      m.removeRunDependency('folder');
    });
  }

  // The sample level as map.txt, kept in the store.
  async function putSample(FS) {
    try {
      const response = await fetch('map.txt');
      if (!response.ok) throw new Error('HTTP ' + response.status);
      FS.writeFile(path('map.txt'), new Uint8Array(await response.arrayBuffer()));
      return await writeStore(0);
    } catch (e) {
      say('The sample level could not be fetched: ' + e.message);
      return Refused;
    }
  }

  function text(bytes) {
    let s = '';
    for (const b of bytes) s += String.fromCharCode(b);
    return s;
  }

  const cover = document.getElementById('cover');
  const end = document.getElementById('end');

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

  // ---- The levels to start on ----
  // The cover lists the folder's levels; a start on one of them, on a new
  // level, or on the sample put back makes the program's command line.
  const levels = document.getElementById('levels');
  const newName = document.getElementById('new-name');
  function levelNames() {
    return folderNames().filter((n) => n[0] !== '.' && !/\.rescue(\.\d+)?$/.test(n));
  }
  function showLevels() {
    if (!levels) return;
    levels.textContent = '';
    const names = levelNames();
    for (const name of names) {
      const b = document.createElement('button');
      b.textContent = name;
      b.className = 'level';
      b.addEventListener('click', (e) => { e.stopPropagation(); startOn([name]); });
      levels.append(b);
    }
    const hasMap = names.includes('map.txt');
    document.getElementById('start').hidden = !hasMap;
    document.getElementById('sample').hidden = hasMap;
    document.getElementById('no-map').hidden = hasMap;
  }
  document.getElementById('new-level').addEventListener('click', (e) => {
    e.stopPropagation();
    const name = newName.value.trim();
    const why = refusedName(name);
    if (why) { say('"' + name + '" cannot be a level\'s name: ' + why + '.'); return; }
    if (folderNames().includes(name)) { say(name + ' is in the folder already: start on it instead.'); return; }
    startOn(['--new', name]);
  });
  document.getElementById('sample').addEventListener('click', async (e) => {
    e.stopPropagation();
    e.currentTarget.blur();
    if (!fs()) return;
    await putSample(fs());
    refreshFiles();
  });

  // ---- Runs of the program ----
  // A run of the program. The first is made as the page opens, so that the
  // module is fetched, compiled and its folder loaded while the cover waits
  // for the click that unlocks sound; main starts at that click.
  let releaseCover = null;
  let commandLine = [];  // the program's arguments, filled before main runs
  let lastLine = [];
  function run(behindCover, line) {
    if (typeof VurnModule !== 'function') return;  // index.html says what did not load
    ++test.started;
    output = [];
    test.exitCode = null;
    test.endMessage = '';
    end.hidden = true;
    test.running = !behindCover;
    commandLine = line ? line.slice() : [];
    const page = { events: [], waker: null, present, tone, fullscreen, ended, keep,
                   waiting: () => { test.idle = true; if (test.onWait) test.onWait(); },
                   title: (t) => { document.title = t; },
                   output: (stream, bytes) => { output.push(text(bytes)); } };
    const started = VurnModule({
      page,
      arguments: commandLine,
      noExitRuntime: true,
      // Standard input is empty: a read of it ends at once, as from an empty file.
      stdin: () => null,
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
      onAbort: (what) => startFailed('the editor stopped: ' + what),
    });
    if (started && started.catch) started.catch((e) => startFailed(String(e && e.message || e)));
  }

  function startFailed(what) {
    const line = document.getElementById('failed');
    line.hidden = false;
    line.textContent = 'The editor could not start: ' + what + '. Reload the page to try again.';
    test.startError = line.textContent;
  }

  // Starts the run behind the cover with `line` as its command line.
  function startOn(line) {
    if (cover.hidden) return;
    test.startedAt = performance.now();
    cover.hidden = true;
    unlockAudio();
    lastLine = line;
    commandLine.length = 0;
    commandLine.push(...line);
    test.running = true;
    test.releasedAt = performance.now();  // after the audio's start, which takes its time
    if (releaseCover) releaseCover();  // else the pre-run step, yet to come, sees the click
  }
  function start() {
    if (!levelNames().includes('map.txt') && test.ready) return;  // the cover offers the rest
    startOn([]);
  }
  document.getElementById('pack').addEventListener('click', (e) => {
    e.stopPropagation();
    startOn(['.']);
  });
  document.getElementById('start').addEventListener('click', (e) => {
    e.stopPropagation();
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
  // Again on the same level while it is there; else the cover's choices.
  document.getElementById('again').addEventListener('click', (e) => {
    e.currentTarget.blur();
    unlockAudio();
    const name = lastLine[0] === '--new' ? lastLine[1] : lastLine[0] || 'map.txt';
    if (diskFolder || name === '.' || folderNames().includes(name)) {
      run(false, lastLine[0] === '--new' ? [name] : lastLine);
    } else {
      cover.hidden = false;
      run(true);
    }
  });
  document.getElementById('choose').addEventListener('click', (e) => {
    e.currentTarget.blur();
    cover.hidden = false;
    run(true);
  });

  // ---- Nothing lost to the browser ----
  // A tab that goes with unsaved edits asks first; one that is hidden or
  // goes keeps the edits at once rather than at the next keep point.
  function unsaved() {
    return (test.running && / \*( - \d+,\d+)?$/.test(document.title)) || unkept;
  }
  window.addEventListener('beforeunload', (e) => {
    if (!unsaved()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  function keepNow() {
    if (module && test.running) queue({ type: 4 });
  }
  window.addEventListener('pagehide', keepNow);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepNow();
  });

  run(true);
})();
