// Shortens the page's script in place with terser: its local names and its expressions;
// names that the page, the program and the tests reach from outside (globals, properties)
// stay as they are.
//   node minify.js FILE        (terser from NODE_PATH, Debian's node-terser)
'use strict';

const fs = require('fs');
const {minify} = require('terser');

const file = process.argv[2];
minify(fs.readFileSync(file, 'utf8'), {ecma: 2020, compress: {passes: 2}, mangle: true})
    .then((result) => fs.writeFileSync(file, result.code))
    .catch((error) => {
      console.error('minify.js: ' + file + ': ' + error);
      process.exit(1);
    });
