// eslint.config.js — the linter of the page's JavaScript (tests/format.sh runs it): the
// recommended rules everywhere. The page's scripts are joined into emscripten's module
// (--post-js), so they share one scope: each sees the browser's names, the module's, and
// the top-level names the others declare. The tests and tools run in node, and hand
// functions to the page (page.evaluate), which see the page's names too.
import fs from 'node:fs';
import path from 'node:path';
import js from '@eslint/js';
import globals from 'globals';

const here = path.dirname(new URL(import.meta.url).pathname);
const pageDir = path.join(here, 'page');

// The functions the C++ glue exports (EMSCRIPTEN_KEEPALIVE), as emscripten names them.
function exportedNames() {
  const names = {};
  for (const file of fs.readdirSync(path.join(here, 'glue')).filter((f) => f.endsWith('.cpp'))) {
    const text = fs.readFileSync(path.join(here, 'glue', file), 'utf8');
    for (const m of text.matchAll(/EMSCRIPTEN_KEEPALIVE\s+[\w:<>*\s]*?\b(\w+)\s*\(/g)) names[`_${m[1]}`] = 'readonly';
  }
  return names;
}

// What of emscripten's runtime the page's scripts use.
const emscriptenNames = Object.fromEntries(
  ['HEAPU8', 'HEAPF32', '_malloc', '_free', 'stringToUTF8', 'addRunDependency',
   'removeRunDependency', 'runtimeInitialized'].map((name) => [name, 'readonly']));

// The top-level functions, constants and variables of the page's scripts.
function pageNames() {
  const names = {};
  for (const file of fs.readdirSync(pageDir).filter((f) => f.endsWith('.js'))) {
    const text = fs.readFileSync(path.join(pageDir, file), 'utf8');
    for (const m of text.matchAll(/^(?:async\s+)?(?:function\*?|const|let|var|class)\s+([A-Za-z_$][\w$]*)/gm)) {
      names[m[1]] = 'writable';
    }
  }
  return names;
}

export default [
  { ignores: ['node_modules/'] },
  js.configs.recommended,
  // A rest element leaves out what is named beside it: `({ kept, ...init })`.
  { rules: { 'no-unused-vars': ['error', { ignoreRestSiblings: true }] } },
  {
    files: ['page/**/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser, ...pageNames(), ...exportedNames(), ...emscriptenNames,
        Module: 'writable', pako: 'readonly',
      },
    },
    rules: { 'no-unused-vars': ['error', { vars: 'local', ignoreRestSiblings: true }], 'no-redeclare': 'off' },
  },
  {
    files: ['page/service-worker.js'],
    languageOptions: { globals: { ...globals.serviceworker } },
  },
  {
    files: ['page/sound-worklet.js'],
    languageOptions: { globals: { ...globals.audioWorklet } },
  },
  {
    files: ['tests/**/*.mjs', 'tools/**/*.mjs', 'eslint.config.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser, ...pageNames(), Module: 'readonly' },
    },
  },
  {
    // Joined into the node runner of the replay before emscripten's code (--pre-js).
    files: ['tools/**/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.node } },
    rules: { 'no-unused-vars': ['error', { vars: 'local', ignoreRestSiblings: true }] },
  },
];
