#!/usr/bin/env node
// The engine module under Node: convert() a call at a time and convertMany()
// on one array, against Node's own new Date(n * 1000).toISOString(), on the
// same 200,000 Unix texts to "g"; the best of seven rounds (the first warm
// the engine and V8 up). Targets: convert at least 3 M calls a second,
// convertMany at least 8 M texts a second.
// Usage: bench/module.mjs [PACKAGE_DIR]   (default: the web preset's package)
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const packageDir = process.argv[2] ?? path.join(top, "build/web/web/package");
const { convert, convertMany } = await import(pathToFileURL(path.join(packageDir, "tessarin.mjs")).href);

const count = 200000;
let seed = 20261222;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const texts = Array.from({ length: count }, () => `U${Math.floor(random() * 4102444800)}`);
const seconds = texts.map((text) => Number(text.slice(1)));

const best = { convert: Infinity, many: Infinity, date: Infinity };
let check = 0;
for (let round = 0; round < 7; round++) {
  let start = performance.now();
  for (let i = 0; i < count; i++) check += convert(texts[i], "g").ok ? 1 : 0;
  best.convert = Math.min(best.convert, performance.now() - start);
  start = performance.now();
  check += convertMany(texts, "g").texts.length;
  best.many = Math.min(best.many, performance.now() - start);
  start = performance.now();
  for (let i = 0; i < count; i++) check += new Date(seconds[i] * 1000).toISOString().length;
  best.date = Math.min(best.date, performance.now() - start);
}
const perSecond = (ms) => (count / ms / 1000).toFixed(2);
const nanoseconds = (ms) => ((ms * 1e6) / count).toFixed(0);
console.log(`convert():     ${nanoseconds(best.convert)} ns a call, ${perSecond(best.convert)} M a second (target 3)`);
console.log(`convertMany(): ${nanoseconds(best.many)} ns a text, ${perSecond(best.many)} M a second (target 8)`);
console.log(`Date's toISOString(): ${nanoseconds(best.date)} ns, ${perSecond(best.date)} M a second`);
if (check === 0) console.log("(nothing converted)");
