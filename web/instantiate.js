// Starts the page's WebAssembly module at once, inside the page script, so that the first picture
// waits for no further task. Older browsers refuse to compile a module of this size on the main
// thread in one go: they get the usual asynchronous compilation instead.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  // The module is inlined in the page as base64; browsers that can decode it natively do so.
  var bytes = Uint8Array.fromBase64
    ? Uint8Array.fromBase64(wasmBinaryFile.slice(wasmBinaryFile.indexOf(',') + 1))
    : getBinary(wasmBinaryFile);
  var module;
  try {
    module = new WebAssembly.Module(bytes);
  } catch (error) {
    if (!(error instanceof RangeError)) abort(error);
    WebAssembly.instantiate(bytes, imports).then(function (result) {
      receiveInstance(result.instance);
    }, abort);
    return {};
  }
  receiveInstance(new WebAssembly.Instance(module, imports));
  return {};
};
