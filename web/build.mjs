// Makes the web front end from the engine's WebAssembly: the npm package
// folder (tessarin.mjs with the module inlined, its types, package.json) and
// the one-file page tessarin.html. Both are ES modules whose relative imports
// are inlined here, so that each is one file that fetches nothing.
// Usage: node build.mjs WASM OUTPUT_DIR VERSION SOURCE_DIR
import { readFileSync, writeFileSync, mkdirSync, copyFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";

const [wasmPath, outputDir, version, sourceDir] = process.argv.slice(2);
const web = join(sourceDir, "web");
const read = (path) => readFileSync(path, "utf8");
const wasmBase64 = readFileSync(wasmPath).toString("base64");

// A module's source, with the WebAssembly in place of its marker.
const load = (path) => read(path).replace("@TESSARIN_WASM_BASE64@", () => wasmBase64);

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
const page = read(join(web, "page.html"))
  .replaceAll("@ICON@", `data:image/png;base64,${icon}`)
  .replace("@VERSION@", version)
  .replace("/*@SCRIPT@*/", () => script);
writeFileSync(join(outputDir, "tessarin.html"), page);
console.log(`tessarin.html: ${page.length} bytes; tessarin.wasm: ${readFileSync(wasmPath).length} bytes`);
