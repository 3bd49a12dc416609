// Runs ahead of the game's module in the measuring page (linehold-speed.html,
// built by scripts/web-speed outside the served build folder; never shipped),
// after web/pre.js and the page's list of runs (LINEHOLD_SPEED_RUNS, written by
// scripts/web-speed: run name -> the game's command line).

// The address only picks one of the listed runs (linehold-speed.html?run=defence):
// it never supplies a word of the command line, so no link can choose a file
// the game reads or writes.
(function () {
  var runs = typeof LINEHOLD_SPEED_RUNS === 'object' && LINEHOLD_SPEED_RUNS ? LINEHOLD_SPEED_RUNS : {};
  var name = new URLSearchParams(location.search).get('run');
  if (name === null || !Object.prototype.hasOwnProperty.call(runs, name) || !Array.isArray(runs[name])) {
    var known = Object.keys(runs).join(', ') || 'none';
    Module.lhSpeedError = 'linehold-speed: no run ' + JSON.stringify(name) + ' on this page (runs: ' + known + ')';
    Module.arguments = ['--no-such-run'];  // main refuses it and the page says "error"
    console.error(Module.lhSpeedError);
    return;
  }
  Module.arguments = runs[name].map(String);
})();

// The measuring page never touches the player's stored settings: web/pre.js
// leaves the browser's storage unmounted, and a run keeps its settings in
// memory, starting from the same file as the desktop run's (placement level 1
// open, nothing else).
Module.lhMeasuringPage = true;
Module.preRun.push(function () {
  FS.mkdirTree('/speed-data');
  FS.writeFile('/speed-data/prefs.json', '{"level": 0}\n');
});

// The shell fetches the shipped page's code; this page's has its own name.
Module.instantiateWasm = function (imports, done) {
  fetch('linehold-speed.wasm', { credentials: 'same-origin' })
    .then(function (response) {
      if (!response.ok) throw new Error('linehold-speed.wasm: HTTP ' + response.status);
      return response.arrayBuffer();
    })
    .then(function (buffer) { return WebAssembly.instantiate(buffer, imports); })
    .then(function (result) { done(result.instance, result.module); })
    .catch(function (error) { console.error('linehold-speed: ' + error); });
  return {};
};
