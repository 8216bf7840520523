// Renders the home-screen icon from the game's own scene colours: the sky, the road running
// into the distance over the ground, and the creature (a robot torso under a Vollo head).
//
//   node make-icon.mjs SCENE.json SIZE OUT.png [--maskable]
//
// A maskable icon keeps everything inside the middle 80 %, which every phone's mask leaves.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

function sceneColours(scenePath) {
  const scene = JSON.parse(fs.readFileSync(scenePath, "utf8"));
  const materials = {};
  for (const asset of scene.assets || []) {
    if (asset.type !== "engine.Material") continue;
    for (const c of (asset.fields && asset.fields.colors) || [])
      if (c.name === "_Color") materials[asset.name] = c.value.slice(0, 3);
  }
  let sky = [0.62, 0.8, 0.97];
  const stack = [scene];
  while (stack.length) {
    const node = stack.pop();
    if (Array.isArray(node)) stack.push(...node);
    else if (node && typeof node === "object") {
      if (node.type === "engine.Camera" && node.fields && node.fields.backgroundColor) {
        sky = node.fields.backgroundColor.slice(0, 3);
        break;
      }
      stack.push(...Object.values(node));
    }
  }
  const pick = (name, fallback) => materials[name] || fallback;
  return {
    sky,
    ground: pick("Ground", [0.55, 0.78, 0.45]),
    road: pick("Road", [0.32, 0.33, 0.38]),
    stripe: pick("FinalRoad", [0.95, 0.78, 0.3]),
    torso: pick("RobotTorso", [0.45, 0.6, 0.85]),
    head: pick("VolloHead", [1.0, 0.85, 0.2]),
    eye: pick("EyeWhite", [0.97, 0.97, 0.97]),
    pupil: pick("Pupil", [0.05, 0.05, 0.08]),
    leg: pick("RobotLeg", [0.6, 0.64, 0.7]),
  };
}

function roundedBox(x, y, cx, cy, hw, hh, r) {
  const dx = Math.max(Math.abs(x - cx) - (hw - r), 0);
  const dy = Math.max(Math.abs(y - cy) - (hh - r), 0);
  return dx * dx + dy * dy < r * r;
}

// The colour at (x, y) of the unit square, y down.
function shade(x, y, c) {
  const horizon = 0.42;
  let out;
  if (y < horizon) {
    const t = y / horizon; // lighter towards the horizon
    out = c.sky.map((s) => s + (1 - s) * 0.35 * t);
  } else {
    out = c.ground;
    const depth = (y - horizon) / (1 - horizon);
    const half = 0.03 + 0.42 * depth;
    if (Math.abs(x - 0.5) < half) {
      out = c.road;
      const z = 1 / Math.max(depth, 0.02); // dashes shrink with distance
      if (Math.abs(x - 0.5) < half * 0.06 && (z * 1.2) % 1 < 0.5) out = c.stripe;
    }
  }
  for (const lx of [0.41, 0.59]) if (Math.abs(x - lx) < 0.04 && y > 0.72 && y < 0.86) out = c.leg;
  if (roundedBox(x, y, 0.5, 0.64, 0.17, 0.12, 0.06)) out = c.torso;
  if ((x - 0.5) ** 2 + (y - 0.38) ** 2 < 0.15 ** 2) {
    out = c.head;
    if ((x - 0.5) ** 2 + (y - 0.37) ** 2 < 0.065 ** 2) {
      out = c.eye;
      if ((x - 0.512) ** 2 + (y - 0.375) ** 2 < 0.03 ** 2) out = c.pupil;
    }
  }
  return out;
}

function render(size, colours, maskable) {
  const inset = maskable ? 0.1 : 0;
  const ss = 3; // samples per axis, for smooth edges
  const rowBytes = 1 + size * 3;
  const raw = Buffer.alloc(rowBytes * size);
  for (let py = 0; py < size; py++) {
    raw[py * rowBytes] = 0; // no filter
    for (let px = 0; px < size; px++) {
      const acc = [0, 0, 0];
      for (let sy = 0; sy < ss; sy++)
        for (let sx = 0; sx < ss; sx++) {
          const u = (px + (sx + 0.5) / ss) / size;
          const v = (py + (sy + 0.5) / ss) / size;
          const col = shade((u - inset) / (1 - 2 * inset), (v - inset) / (1 - 2 * inset), colours);
          for (let i = 0; i < 3; i++) acc[i] += col[i];
        }
      for (let i = 0; i < 3; i++)
        raw[py * rowBytes + 1 + px * 3 + i] = Math.max(0, Math.min(255, Math.round((acc[i] / (ss * ss)) * 255)));
    }
  }
  return raw;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(tag, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(tag, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

export function iconPng(scenePath, size, maskable) {
  const raw = render(size, sceneColours(scenePath), maskable);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [scene, size, out, flag] = process.argv.slice(2);
  if (!scene || !size || !out || (flag && flag !== "--maskable")) {
    process.stderr.write("usage: node make-icon.mjs SCENE.json SIZE OUT.png [--maskable]\n");
    process.exit(2);
  }
  fs.writeFileSync(out, iconPng(scene, Number(size), flag === "--maskable"));
}
