// node-pako.js — pako for the node runner of the replay (replay-node.js); the runner's
// NODE_PATH names web/node_modules, where npm puts the page's own copy.
var pako = require('pako');
