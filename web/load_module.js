// Unpacks and compiles the page's WebAssembly module, which the build stores deflated in base64
// here (pack_module.cjs puts it in place of @MODULE@), while the browser reads the rest of the
// page. window.gaikakuModule: { module, ready, tooOld }, the compiled module once there, the
// promise of it, and whether the browser could not compile it; null in a browser without
// DecompressionStream. The page's script (page/start.mjs) says that such browsers are too old
// for the page.
var gaikakuModule = (function (text) {
  if (typeof DecompressionStream !== 'function' || typeof WebAssembly !== 'object') return null;
  var bytes;
  if (Uint8Array.fromBase64) {
    bytes = Uint8Array.fromBase64(text);
  } else {
    var binary = atob(text);
    bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  }
  // Written and read by hand: every step a promise settled at once, so that the module is
  // unpacked before the page's next script and its compiling begins.
  var unpack = new DecompressionStream('deflate');
  var writer = unpack.writable.getWriter();
  writer.write(bytes);
  writer.close();
  var reader = unpack.readable.getReader(), chunks = [], size = 0;
  function read(result) {
    if (!result.done) {
      chunks.push(result.value);
      size += result.value.length;
      return reader.read().then(read);
    }
    var wasm = new Uint8Array(size), at = 0;
    chunks.forEach(function (chunk) {
      wasm.set(chunk, at);
      at += chunk.length;
    });
    // Compiled off the page's thread, while the browser reads and runs the rest of the page.
    return WebAssembly.compile(wasm).then(function (module) {
      loaded.module = module;
      return module;
    }, function (error) {
      // The module uses vector instructions (Chrome 91, Firefox 89, Safari 16.4).
      loaded.tooOld = error instanceof WebAssembly.CompileError;
      throw error;
    });
  }
  var loaded = { module: null, ready: null, tooOld: false };
  loaded.ready = reader.read().then(read);
  return loaded;
})('@MODULE@');
