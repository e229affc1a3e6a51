// Makes the web front end from the engine's WebAssembly: the npm package
// folder (tessarin.mjs with the module inlined, its types, package.json) and
// the one-file page tessarin.html. Both are ES modules whose relative imports
// are inlined here, so that each is one file that fetches nothing.
// The tz database goes in too (packZones), the same files as the native
// builds read, so that the module answers as tessarin-convert does.
// Usage: node build.mjs WASM OUTPUT_DIR VERSION SOURCE_DIR ZONEINFO_DIR
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync, mkdirSync, copyFileSync, existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { gzipSync } from "node:zlib";

const [wasmPath, outputDir, version, sourceDir, zoneinfo] = process.argv.slice(2);
const web = join(sourceDir, "web");
const read = (path) => readFileSync(path, "utf8");
// The WebAssembly as gzip, a third of its size: the module unpacks it as it
// unpacks the zones.
const wasmBase64 = gzipSync(readFileSync(wasmPath), { level: 9 }).toString("base64");

// The zone files of the database's own list (tzdata.zi: "Z" lines name the
// zones, "L TARGET NAME" lines their links), packed as gzip:
//   "TZP1", u32 count, then count times: u32 length and a TZif file;
//   then u32 length and JSON {version, zones: {name: file}, links: {name: zone},
//   leapSeconds: the text of leap-seconds.list}.
// Of each file the 64-bit data and the rule after them are kept: the
// version 1 block before them, which the engine skips, is left empty.
function packZones(folder) {
  const list = read(join(folder, "tzdata.zi"));
  const tzVersion = /^# version (\S+)/m.exec(list)?.[1] ?? "unknown";
  const files = [];
  const zones = {};
  const links = {};
  for (const line of list.split("\n")) {
    const [kind, first, second] = line.split(" ");
    if (kind === "Z" && existsSync(join(folder, first))) {
      zones[first] = files.length;
      files.push(slimTzif(readFileSync(join(folder, first))));
    } else if (kind === "L") {
      links[second] = first;
    }
  }
  for (const [name, target] of Object.entries(links)) if (!(target in zones)) delete links[name];
  const sorted = (object) => Object.fromEntries(Object.entries(object).sort(([a], [b]) => (a < b ? -1 : 1)));
  // The leap seconds of the same database, for GPS time and TAI.
  const leapSeconds = existsSync(join(folder, "leap-seconds.list")) ? read(join(folder, "leap-seconds.list")) : "";
  const index = Buffer.from(JSON.stringify({ version: tzVersion, zones: sorted(zones), links: sorted(links),
                                             leapSeconds }));
  const u32 = (n) => { const b = Buffer.alloc(4); b.writeUInt32BE(n); return b; };
  const parts = [Buffer.from("TZP1"), u32(files.length)];
  for (const file of files) parts.push(u32(file.length), file);
  parts.push(u32(index.length), index);
  // Level 9 and no file name or time in the header: the same bytes each build.
  return { tzVersion, base64: gzipSync(Buffer.concat(parts), { level: 9 }).toString("base64") };
}

// A TZif file of version 2 or later with an empty version 1 block.
function slimTzif(bytes) {
  const counts = (at) => [0, 1, 2, 3, 4, 5].map((i) => bytes.readUInt32BE(at + 20 + 4 * i));
  const [isut, isstd, leap, times, types, chars] = counts(0);
  const first = 44 + times * 5 + types * 6 + chars + leap * 8 + isstd + isut;
  if (bytes[4] < 0x32 || bytes.length < first + 44) throw new Error("a zone file of version 1");
  const header = Buffer.from(bytes.subarray(0, 44));
  header.fill(0, 20, 44);
  header.writeUInt32BE(1, 20 + 16);  // one type: the 6 bytes below
  header.writeUInt32BE(1, 20 + 20);  // and one character of names
  return Buffer.concat([header, Buffer.alloc(7), bytes.subarray(first)]);
}

const packedZones = packZones(zoneinfo);

// A module's source, with the WebAssembly and the zones in place of their markers.
const load = (path) =>
  read(path)
    .replace("@TESSARIN_WASM_BASE64@", () => wasmBase64)
    .replace("@TESSARIN_ZONES_BASE64@", () => packedZones.base64);

const importStatement = /^(import|export) \{([^}]*)\} from "(\.[^"]+)";\n/gm;
const names = (list) => list.split(",").map((name) => name.trim()).filter(Boolean);
const topLevelName = /^(?:export )?(?:async )?(?:function\*?|const|let|var|class) +([\w$]+)/gm;

// The names a module exports, from "export function f", "export const x" and
// "export { a, b };".
function exportedNames(source) {
  const found = new Set();
  for (const [, name] of source.matchAll(/^export (?:async )?(?:function\*?|const|let|class) +([\w$]+)/gm)) {
    found.add(name);
  }
  for (const [, list] of source.matchAll(/^export \{([^}]*)\};$/gm)) names(list).forEach((n) => found.add(n));
  return found;
}

// The entry module with the modules it imports (relative paths, named
// imports without renaming) inlined before it, each once, in the order of
// their imports: scope hoisting, as bundlers do it. Modules share one scope,
// so a top-level name declared twice is an error here, not a surprise in a
// browser. Only the entry's exports remain exports.
function inlineModules(entryPath) {
  const placed = new Set();
  const declared = new Map();  // top-level name -> module
  const parts = [];
  const place = (path, isEntry) => {
    if (placed.has(path)) return;
    placed.add(path);
    let source = load(path);
    const reexports = [];
    source = source.replace(importStatement, (statement, kind, list, from) => {
      const dependency = resolve(dirname(path), from);
      place(dependency, false);
      const offered = exportedNames(load(dependency));
      for (const name of names(list)) {
        if (name.includes(" as ")) throw new Error(`${path}: renamed imports are not inlined: ${name}`);
        if (!offered.has(name)) throw new Error(`${path}: ${from} does not export ${name}`);
      }
      if (kind === "export") reexports.push(...names(list));
      return "";
    });
    if (!isEntry) {
      source = source.replace(/^export \{[^}]*\};\n/gm, "").replace(/^export (?=(async )?function|const|let|class)/gm, "");
    } else if (reexports.length > 0) {
      source += `export { ${reexports.join(", ")} };\n`;
    }
    for (const [, name] of source.matchAll(topLevelName)) {
      if (declared.has(name)) throw new Error(`${name} is declared in ${declared.get(name)} and ${path}`);
      declared.set(name, path);
    }
    parts.push(source);
  };
  place(resolve(entryPath), true);
  return parts.join("\n");
}

const banner = `// tessarin ${version}: the Tessarin engine in WebAssembly. MIT licence.\n`;

const packageDir = join(outputDir, "package");
mkdirSync(packageDir, { recursive: true });
writeFileSync(join(packageDir, "tessarin.mjs"), banner + inlineModules(join(web, "tessarin.mjs")));
copyFileSync(join(web, "tessarin.d.ts"), join(packageDir, "tessarin.d.ts"));
copyFileSync(join(web, "package-readme.md"), join(packageDir, "README.md"));
copyFileSync(join(sourceDir, "LICENSE"), join(packageDir, "LICENSE"));
writeFileSync(join(packageDir, "package.json"), read(join(web, "package.json.in")).replace("@VERSION@", version));

// The page: its script is page.js with the engine inlined, one module; its
// icon is inlined too, so that it asks for nothing.
const icon = readFileSync(join(sourceDir, "resources", "icons", "tessarin-32.png")).toString("base64");
const script = (banner + inlineModules(join(web, "page.js"))).replaceAll("</script", "<\\/script");
const pageSource = read(join(web, "page.html"));
const scriptElement = pageSource.slice(pageSource.indexOf('<script type="module">') + '<script type="module">'.length,
                                       pageSource.indexOf("</script>", pageSource.indexOf('<script type="module">')));
const scriptHash = `sha256-${createHash("sha256").update(scriptElement.replace("/*@SCRIPT@*/", () => script)).digest("base64")}`;
const page = pageSource
  .replaceAll("@ICON@", `data:image/png;base64,${icon}`)
  .replace("@VERSION@", version)
  .replace("@TZ_VERSION@", packedZones.tzVersion)
  .replace("/*@SCRIPT@*/", () => script)
  // The policy lets this one script run, by the hash of its text as the
  // page holds it between its tags, and nothing else.
  .replace("@SCRIPT_HASH@", () => scriptHash);
// The page's budget: one file of at most 400 KiB, zones and all.
const pageBudget = 400 * 1024;
if (Buffer.byteLength(page) > pageBudget) {
  throw new Error(`tessarin.html has ${Buffer.byteLength(page)} bytes, more than its ${pageBudget}`);
}
writeFileSync(join(outputDir, "tessarin.html"), page);
console.log(`tessarin.html: ${page.length} bytes; tessarin.wasm: ${readFileSync(wasmPath).length} bytes; ` +
            `zones (tzdata ${packedZones.tzVersion}): ${packedZones.base64.length} bytes of base64`);
