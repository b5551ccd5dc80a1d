// Shortens the site's files in place, each as it is sent to every visitor.
//   node minify.js [--toplevel] FILE...    (terser and clean-css from NODE_PATH: Debian's
//                                           node-terser and node-clean-css)
// A script, with terser: its local names and its expressions; names that the page, the
// program and the tests reach from outside (globals, properties) stay as they are, unless
// --toplevel says that nothing outside the script reaches its top-level names either (the
// service worker's).
// A page (.html): its comments out, each run of white space in its text and tags one space,
// or one line break where it had one, which the browser shows as it showed the run (and
// `white-space: pre-line` too); its style sheets minified by clean-css; the text of `pre`,
// `textarea` and scripts as it is. Nothing else changes: elements, attributes and text
// stay as they are, in their order.
'use strict';

const fs = require('fs');
const CleanCSS = require('clean-css');
const {minify} = require('terser');

// The first level of clean-css alone: each rule shortened where it stands. The second
// merges and moves rules, which can change which of two rules wins.
const styleSheets = new CleanCSS({level: 1});

function shortenStyle(css) {
  const result = styleSheets.minify(css);
  // Anything clean-css would drop or could not read is a fault in the page, not lost quietly.
  const problems = result.errors.concat(result.warnings);
  if (problems.length) throw new Error('its style sheet: ' + problems.join('; '));
  return result.styles;
}

function collapse(text) {
  return text.replace(/[ \t\n\f\r]+/g, (run) => (/[\n\r]/.test(run) ? '\n' : ' '));
}

// Elements whose content is copied as it is, up to their end tag; a style sheet's is
// minified.
const kKeptAsIs = new Set(['script', 'pre', 'textarea']);
// A tag's name, then each of its attributes (a value quoted or not, as the browser reads
// them) with the white space before it, to its ">".
const kTagName = /<\/?[A-Za-z][^\t\n\f\r />]*/y;
const kAttribute =
    /([\t\n\f\r ]*)(\/|[^\t\n\f\r />][^\t\n\f\r />=]*(?:[\t\n\f\r ]*=[\t\n\f\r ]*(?:"[^"]*"|'[^']*'|[^\t\n\f\r >]+))?)/y;
const kTagEnd = /[\t\n\f\r ]*>/y;

function shortenHtml(html) {
  let out = '';
  let text = '';  // the text since the last tag, comments taken out of it
  let at = 0;
  const fail = (what) => {
    throw new Error('line ' + html.slice(0, at).split('\n').length + ': ' + what);
  };
  const match = (pattern) => {
    pattern.lastIndex = at;
    const found = pattern.exec(html);
    if (found) at = pattern.lastIndex;
    return found;
  };
  while (at < html.length) {
    const lt = html.indexOf('<', at);
    text += html.slice(at, lt < 0 ? html.length : lt);
    if (lt < 0) break;
    at = lt;
    if (html.startsWith('<!--', at)) {
      const end = html.indexOf('-->', at + 4);
      if (end < 0) fail('a comment with no end');
      at = end + 3;
      continue;
    }
    if (/^<[!?]/.test(html.slice(at, at + 2))) {
      // The document type, as it is.
      const end = html.indexOf('>', at);
      if (end < 0) fail('a declaration with no end');
      out += collapse(text) + html.slice(at, end + 1);
      text = '';
      at = end + 1;
      continue;
    }
    const name = match(kTagName);
    if (!name) {
      // A "<" that starts no tag is text.
      text += '<';
      at += 1;
      continue;
    }
    out += collapse(text) + name[0];
    text = '';
    for (let attribute; !match(kTagEnd);) {
      if (!(attribute = match(kAttribute))) fail('a tag that it cannot read');
      out += (attribute[1] ? ' ' : '') + attribute[2];
    }
    out += '>';
    const element = name[0].slice(1).toLowerCase();
    if (element !== 'style' && !kKeptAsIs.has(element)) continue;
    const end = html.slice(at).search(new RegExp('</' + element + '[\\t\\n\\f\\r />]', 'i'));
    if (end < 0) fail('a ' + element + ' element with no end tag');
    const content = html.slice(at, at + end);
    out += element === 'style' ? shortenStyle(content) : content;
    at += end;
  }
  return out + collapse(text);
}

async function shorten(file, toplevel) {
  const source = fs.readFileSync(file, 'utf8');
  if (file.endsWith('.html')) return shortenHtml(source);
  const options = {ecma: 2020, compress: {passes: 2}, mangle: true, toplevel: toplevel};
  return (await minify(source, options)).code;
}

async function main(args) {
  const toplevel = args[0] === '--toplevel';
  for (const file of toplevel ? args.slice(1) : args) {
    try {
      fs.writeFileSync(file, await shorten(file, toplevel));
    } catch (error) {
      console.error('minify.js: ' + file + ': ' + (error.message || error));
      process.exit(1);
    }
  }
}

main(process.argv.slice(2));
