// Runs ahead of the game's module under node (linked with --pre-js): the
// harness sees the machine's environment (HOME, XDG_DATA_HOME, ...) as the
// desktop binary does, instead of Emscripten's made-up one.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
