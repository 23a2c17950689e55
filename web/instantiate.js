// Starts the page's WebAssembly module from the one load_module.js compiled at the top of the
// page: at once, inside the page script, where it is there already (the first picture then waits
// for no further task), else once it is. "Start again" makes a new instance of the same module.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  var loaded = gaikakuModule;
  function start(module) {
    receiveInstance(new WebAssembly.Instance(module, imports));
  }
  if (loaded.module) start(loaded.module);
  else loaded.ready.then(start).catch(abort);
  return {};
};
