// Runs ahead of the game's module in the page (linked with --pre-js).

// The stored settings: SDL keeps them under /libsdl/<maker>/<game>/ in a
// browser; that folder is a copy of the page's IndexedDB, read in before
// main starts and written back after every finished save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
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
