// The measuring page's start-up scripts (web/pre.js, web/speed-pre.js) run in
// node against stand-ins for the page: the address picks one of the packed runs
// and can add no flag or file to the game's command line, and the page never
// mounts the player's stored settings.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const web = path.join(__dirname, '..', '..', 'web');
const pre = fs.readFileSync(path.join(web, 'pre.js'), 'utf8');
const speedPre = fs.readFileSync(path.join(web, 'speed-pre.js'), 'utf8');
const runs = 'var LINEHOLD_SPEED_RUNS = {"defence": ["--scene", "Defence", "--data-dir", "/speed-data"]};';

let failed = 0;
function check(ok, what) {
  if (!ok) {
    failed = 1;
    console.log('FAIL: ' + what);
  }
}

// Loads the page's scripts as the page does (pre.js, the run list, speed-pre.js)
// with the given address query, then runs the pre-run steps.
function page(search) {
  const calls = [];
  const context = {
    Module: {},
    location: { search },
    URLSearchParams,
    console: { error: (m) => calls.push('error ' + m), warn: () => {} },
    window: { addEventListener: () => {} },
    document: { addEventListener: () => {} },
    FS: {
      mkdir: (p) => calls.push('mkdir ' + p),
      mount: (type, opts, p) => calls.push('mount ' + p),
      mkdirTree: (p) => calls.push('mkdirTree ' + p),
      writeFile: (p) => calls.push('writeFile ' + p),
      syncfs: (populate, done) => { calls.push('syncfs'); done(); },
    },
    IDBFS: {},
    addRunDependency: () => {},
    removeRunDependency: () => {},
  };
  vm.createContext(context);
  vm.runInContext('var Module = this.Module;', context);
  vm.runInContext(pre, context);
  vm.runInContext(runs, context);
  vm.runInContext(speedPre, context);
  for (const step of context.Module.preRun) step();
  return { module: context.Module, calls };
}

const named = page('?run=defence');
check(JSON.stringify(named.module.arguments) === '["--scene","Defence","--data-dir","/speed-data"]',
      'a named run gets its packed command line, got ' + JSON.stringify(named.module.arguments));
check(!named.calls.some((c) => c.startsWith('mount')), 'the measuring page mounted the stored settings: ' + named.calls);

const hostile = page('?run=defence&arg=--trace&arg=/libsdl/linehold/prefs.json');
check(!hostile.module.arguments.includes('--trace'), 'words of the address reached the command line');

for (const search of ['?arg=--trace&arg=/libsdl/linehold/prefs.json', '?run=constructor', '?run=__proto__', '']) {
  const r = page(search);
  check(JSON.stringify(r.module.arguments) === '["--no-such-run"]',
        search + ': a run the page does not list should end in an error, got ' + JSON.stringify(r.module.arguments));
  check(r.calls.some((c) => c.startsWith('error linehold-speed: no run')), search + ': no error said');
}

if (!failed) console.log('speed page: all checks passed');
process.exit(failed);
