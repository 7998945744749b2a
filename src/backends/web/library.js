// The module's side of the page (WebBackend.cpp calls these): the events
// the page queued, the wait that wakes on them, the picture, the speaker,
// the title, the output and the end. The page itself is page.js.
mergeInto(LibraryManager.library, {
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
