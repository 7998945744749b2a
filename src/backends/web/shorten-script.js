// Writes a script with its local names shortened, as the site serves it:
// parsed by acorn and printed by the terser that Emscripten carries, whose
// scope analysis renames only what no other script can see.
//     node shorten-script.js IN OUT EMSCRIPTEN-ROOT
'use strict';
const fs = require('fs');
const path = require('path');

const [input, output, emscripten] = process.argv.slice(2);
// Debian keeps acorn among its node modules, where Emscripten's tools find it.
const acorn = require(require.resolve('acorn', { paths: [...module.paths, '/usr/share/nodejs'] }));
const terser = require(path.join(emscripten, 'third_party', 'terser', 'terser.js'));
const tree = terser.AST_Node.from_mozilla_ast(
  acorn.parse(fs.readFileSync(input, 'utf8'), { ecmaVersion: 2020 }));
tree.figure_out_scope({});
tree.compute_char_frequency({});
tree.mangle_names({});
fs.writeFileSync(output, tree.print_to_string({}) + '\n');
