// Test files for the browser tests, made from the bundled examples by
// cutting or altering their bytes.
//
// A GP3 data file is a 32-byte header, a body and a 4-byte trailer of two
// 16-bit sums over header and body. Bit 7 of header byte 4 marks a packed
// body: groups of a flag byte and up to eight items, a clear bit a literal
// byte, a set bit a two-byte back-reference (distance (v & 0x1FFF) + 1,
// length (v >> 13) + 3). A file rewritten here keeps its body unpacked.

import fs from 'node:fs';
import path from 'node:path';

const HEADER_SIZE = 32;
const TRAILER_SIZE = 4;
const PACKED_BIT = 0x80;

export function unpackBody(packed) {
  const out = [];
  let i = 0;
  while (i < packed.length) {
    const flags = packed[i++];
    for (let bit = 0; bit < 8 && i < packed.length; ++bit) {
      if ((flags & (1 << bit)) === 0) {
        out.push(packed[i++]);
        continue;
      }
      if (i + 1 >= packed.length) return Uint8Array.from(out);
      const v = packed[i] | (packed[i + 1] << 8);
      i += 2;
      const distance = (v & 0x1fff) + 1;
      const length = (v >> 13) + 3;
      if (distance > out.length) throw new Error('back-reference before the start');
      for (let k = 0; k < length; ++k) out.push(out[out.length - distance]);
    }
  }
  return Uint8Array.from(out);
}

// The trailer's two sums: a byte sum, and a sum rotated left by 3 before each byte.
export function trailerOf(bytes) {
  let sum = 0;
  let rotating = 0;
  for (const b of bytes) {
    sum = (sum + b) & 0xffff;
    rotating = ((((rotating << 3) | (rotating >> 13)) & 0xffff) + b) & 0xffff;
  }
  return Uint8Array.of(sum & 0xff, sum >> 8, rotating & 0xff, rotating >> 8);
}

// The unpacked image of a file.
export function imageOf(file) {
  const body = file.subarray(HEADER_SIZE, file.length - TRAILER_SIZE);
  return file[4] & PACKED_BIT ? unpackBody(body) : Uint8Array.from(body);
}

// A file with the given header (its packed bit cleared) and unpacked image, with a right trailer.
export function fileOf(header, image) {
  const file = new Uint8Array(HEADER_SIZE + image.length + TRAILER_SIZE);
  file.set(header.subarray(0, HEADER_SIZE));
  file[4] &= ~PACKED_BIT;
  file.set(image, HEADER_SIZE);
  file.set(trailerOf(file.subarray(0, HEADER_SIZE + image.length)), HEADER_SIZE + image.length);
  return file;
}

// The file with every little-endian 32-bit word `from` of its image set to `to`.
export function withWordReplaced(file, from, to) {
  const image = imageOf(file);
  const view = new DataView(image.buffer);
  let count = 0;
  for (let offset = 0; offset + 4 <= image.length; ++offset) {
    if (view.getUint32(offset, true) === from) {
      view.setUint32(offset, to, true);
      ++count;
    }
  }
  if (count === 0) throw new Error(`no word ${from} in the image`);
  return fileOf(file, image);
}

export function withByteFlipped(file, offset) {
  const copy = Uint8Array.from(file);
  copy[offset < 0 ? copy.length + offset : offset] ^= 0xff;
  return copy;
}

// The file with header byte 4's kind (its low seven bits) set to `kind`.
export function withKind(file, kind) {
  const copy = Uint8Array.from(file);
  copy[4] = (copy[4] & PACKED_BIT) | kind;
  return copy;
}

// The file with the little-endian 16-bit word at `offset` of its image set to `change(word)`.
export function withImageWord16(file, offset, change) {
  const image = imageOf(file);
  const view = new DataView(image.buffer);
  view.setUint16(offset, change(view.getUint16(offset, true)), true);
  return fileOf(file, image);
}

// The file with the first `from` in its image (a driver's name, ISO 8859-1
// bytes) replaced by `to`, no longer than it: the rest of its place zeroed.
export function withTextReplaced(file, from, to) {
  const image = imageOf(file);
  const fromBytes = Uint8Array.from(from, (c) => c.charCodeAt(0));
  const toBytes = Uint8Array.from(to, (c) => c.charCodeAt(0));
  if (toBytes.length > fromBytes.length || [...to].some((c) => c.charCodeAt(0) > 0xff)) {
    throw new Error(`'${to}' does not fit in place of '${from}'`);
  }
  let at = -1;
  for (let i = 0; at < 0 && i + fromBytes.length <= image.length; ++i) {
    if (fromBytes.every((b, k) => image[i + k] === b)) at = i;
  }
  if (at < 0) throw new Error(`no '${from}' in the image`);
  image.fill(0, at, at + fromBytes.length);
  image.set(toBytes, at);
  return fileOf(file, image);
}

// A folder as it comes unpacked from a zip made on a Mac, with what else a
// sender leaves in it: `laps` (path below the folder: bytes), then hidden
// entries, which the board's walk passes over (four: a hidden file, the
// __MACOSX folder of "._" copies, a hidden folder and a .DS_Store below),
// and files that are no .gp3 file, which it leaves out. `pitwise -r` reads
// the hidden .gp3 files too.
export const UNPACKED_PASSED_OVER = 4;
export function writeUnpackedFolder(folder, laps) {
  const lap = Object.values(laps)[0];
  const files = {
    ...laps, '.hidden.gp3': lap, '__MACOSX/._a.gp3': lap, '__MACOSX/sub/._b.gp3': lap, 'sub/.cache/x.gp3': lap,
    'sub/.DS_Store': 'Bud1', 'notes.txt': 'notes', 'laps.ZIP': 'PK', 'sub/readme.md': 'read me',
  };
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), bytes);
  }
}
