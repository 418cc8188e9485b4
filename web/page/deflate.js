// deflate.js — the recording's deflate streams for the C++ of the browser builds
// (PakoDeflate.cpp), by pako: one pako.Deflate or pako.Inflate for each stream, numbered.
// Needs `pako` in scope (the page bundles it; the node runner requires it).
Module.ktStreams = new Map();
Module.ktNextStream = 1;
Module.ktDeflate = {
  open() {
    const id = Module.ktNextStream++;
    const stream = { deflate: new pako.Deflate({ level: 9 }), chunks: [], packed: null };
    stream.deflate.onData = (chunk) => stream.chunks.push(chunk.slice());
    Module.ktStreams.set(id, stream);
    return id;
  },
  // Packs the body with a sync flush; returns the packed length for take().
  pack(id, body, size) {
    const stream = Module.ktStreams.get(id);
    stream.deflate.push(HEAPU8.slice(body, body + size), pako.constants.Z_SYNC_FLUSH);
    const length = stream.chunks.reduce((n, c) => n + c.length, 0);
    stream.packed = new Uint8Array(length);
    let at = 0;
    for (const c of stream.chunks) { stream.packed.set(c, at); at += c.length; }
    stream.chunks = [];
    return length;
  },
  take(id, out) { HEAPU8.set(Module.ktStreams.get(id).packed, out); },
  close(id) { Module.ktStreams.delete(id); },
};
Module.ktInflate = {
  open() {
    const id = Module.ktNextStream++;
    Module.ktStreams.set(id, { inflate: new pako.Inflate() });
    return id;
  },
  // Inflates all of `packed` into at most outSize bytes at `out`; the bytes it made, or
  // -1. pako hands on its output only when its buffer fills, so the buffer given is the
  // block's own, one byte larger than the block should need.
  unpack(id, packed, size, out, outSize) {
    const inflate = Module.ktStreams.get(id).inflate;
    const strm = inflate.strm;
    strm.output = new Uint8Array(outSize);
    strm.next_out = 0;
    strm.avail_out = outSize;
    let overflow = false;
    inflate.onData = () => { overflow = true; };
    const ok = inflate.push(HEAPU8.slice(packed, packed + size), pako.constants.Z_SYNC_FLUSH);
    if (!ok || overflow || strm.avail_in !== 0) return -1;
    const made = strm.next_out;
    HEAPU8.set(strm.output.subarray(0, made), out);
    strm.avail_out = 0; // the next call gives a fresh buffer
    return made;
  },
};
