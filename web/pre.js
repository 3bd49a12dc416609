// Runs ahead of the game's module in the page (linked with --pre-js).

// The stored settings: SDL keeps them under /libsdl/<maker>/<game>/ in a
// browser; that folder is a copy of the page's IndexedDB, read in before
// main starts and written back after every finished save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (Module.lhMeasuringPage) return;  // web/speed-pre.js: runs keep their settings in memory
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('linehold-settings');
  FS.syncfs(true, function (error) {
    if (error) console.warn('linehold: the stored settings could not be read from the browser: ' + error);
    removeRunDependency('linehold-settings');
  });
});

// Called by the game after each save. One sync runs at a time; saves made
// while it runs are written by one more sync after it.
(function () {
  var running = false;
  var again = false;
  // A page closed or reloaded while a save is still on its way to IndexedDB
  // would lose it (under load that takes seconds): the browser asks first.
  window.addEventListener('beforeunload', function (event) {
    if (!running && !again) return;
    event.preventDefault();
    event.returnValue = '';
  });
  Module.lhSyncStorage = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.warn('linehold: the stored settings could not be written to the browser: ' + error);
      if (again) {
        again = false;
        Module.lhSyncStorage();
      }
    });
  };
})();

// Sound: browsers let a page start audio only from a tap, a click or a key,
// and a tap counts when the finger lifts (touchend), not when it lands; the
// runtime's own resume listens for touchstart and misses it on phones. The
// listeners stay: a phone also suspends audio when a call comes in.
(function () {
  function resume() {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    // (a resume still pending when the game closes its audio is refused: no matter)
    if (context && context.state === 'suspended') context.resume().catch(function () {});
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resume, true);
  });
})();

// The runtime's own resume (on touchstart) is still pending when the game
// ends and closes its audio (the menu's Quit): the browser then refuses it.
// That refusal is expected and harmless; every other one is still reported.
window.addEventListener('unhandledrejection', function (event) {
  var reason = event.reason;
  if (reason && reason.name === 'InvalidStateError' && /AudioContext closed/.test(String(reason.message)))
    event.preventDefault();
});

// A phone's back button (and the browser's): the page keeps one history entry
// of its own on top, and going back from it reaches the game as Escape, which
// closes the open panel or list, or pauses the level, instead of leaving the
// page. The entry is put back at once, so every back press does the same. It
// is first laid after the player's first tap, click or key: a browser skips
// entries a page adds before anyone touched it.
(function () {
  if (!window.history || typeof history.pushState !== 'function') return;
  var laid = false;
  function lay() {
    if (laid) return;
    laid = true;
    history.pushState({ lineholdBack: true }, '');
  }
  ['pointerup', 'touchend', 'keydown'].forEach(function (type) {
    document.addEventListener(type, lay, { capture: true, once: true });
  });
  function escape(type) {
    var event = new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true });
    // The runtime reads the legacy key code, which a made event leaves at 0.
    Object.defineProperty(event, 'keyCode', { value: 27 });
    Object.defineProperty(event, 'which', { value: 27 });
    window.dispatchEvent(event);
  }
  window.addEventListener('popstate', function () {
    if (!laid) return;
    history.pushState({ lineholdBack: true }, '');
    escape('keydown');
    // Let go a few frames later, so that the game reads a press.
    setTimeout(function () { escape('keyup'); }, 100);
  });
})();
