// Shortens the local names of a script and drops its spaces and comments, with the parser and
// printer emscripten itself minifies with (acorn through NODE_PATH, terser from emscripten).
'use strict';
const path = require('path');

module.exports = function mangle(code, emscriptenRoot) {
  const acorn = require('acorn');
  const terser = require(path.join(emscriptenRoot, 'third_party', 'terser'));
  const ast = terser.AST_Node.from_mozilla_ast(acorn.parse(code, { ecmaVersion: 2020 }));
  ast.figure_out_scope({});
  ast.compute_char_frequency({});
  ast.mangle_names({});
  return ast.print_to_string({ beautify: false });
};
