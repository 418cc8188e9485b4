// maskable.mjs — the page's maskable icon, made at build time from the desktop's icon
// (IconGen's 8-bit grey PNG, with or without alpha): the icon at half the size in the
// middle of a black square, inside the circle that every launcher's mask keeps. Its
// white shapes stand on the black; their black outline merges with it.
//
//   node web/tools/maskable.mjs ICON.png OUT.png   # OUT is twice ICON's size
import { readFileSync, writeFileSync } from "node:fs";
import { deflateSync, inflateSync } from "node:zlib";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};

// The grey pixels of an unfiltered 8-bit grey PNG, as rows; a grey-and-alpha PNG is put
// over black first.
function greyRows(png) {
  const size = png.readUInt32BE(16);
  const channels = { 0: 1, 4: 2 }[png[25]];
  if (png[24] !== 8 || !channels) throw new Error("not an 8-bit grey PNG");
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString("latin1", at + 4, at + 8) === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = size * channels + 1;
  return Array.from({ length: size }, (_, v) => {
    if (raw[v * stride] !== 0) throw new Error("a filtered row");
    const row = raw.subarray(v * stride + 1, (v + 1) * stride);
    if (channels === 1) return row;
    return Uint8Array.from({ length: size }, (_, h) => Math.round((row[2 * h] * row[2 * h + 1]) / 255));
  });
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length);
  head.write(type, 4, "latin1");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
  return Buffer.concat([head, data, tail]);
}

const [from, to] = process.argv.slice(2);
const rows = greyRows(readFileSync(from));
const size = rows.length * 2;
const raw = Buffer.alloc(size * (size + 1)); // black, each row unfiltered
rows.forEach((row, v) => row.forEach((grey, h) => {
  raw[(v + size / 4) * (size + 1) + 1 + size / 4 + h] = grey;
}));
const header = Buffer.alloc(13);
header.writeUInt32BE(size, 0);
header.writeUInt32BE(size, 4);
header[8] = 8; // bit depth; colour type 0 (grey), deflate, no filter, no interlace
writeFileSync(to, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                                 chunk("IHDR", header), chunk("IDAT", deflateSync(raw, { level: 9 })),
                                 chunk("IEND", Buffer.alloc(0))]));
