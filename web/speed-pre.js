// Runs ahead of the game's module in the measuring page (linehold-speed.html,
// built by scripts/web-speed; never shipped), after web/pre.js.

// The run comes from the page's address: each "arg" parameter is one word of
// the command line, checked by the game's own command-line parser as on the
// desktop (linehold-speed.html?arg=--scene&arg=Defence&arg=--frames&arg=600).
Module.arguments = new URLSearchParams(location.search).getAll('arg');

// The stored settings of a measured run start from the same file as the
// desktop run's (scripts/web-speed): placement level 1 open, nothing else.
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
