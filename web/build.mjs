// Makes the web front end from the engine's WebAssembly: the npm package
// folder (tessarin.mjs with the module inlined, its types, package.json) and
// the one-file page tessarin.html.
// Usage: node build.mjs WASM OUTPUT_DIR VERSION SOURCE_DIR
import { readFileSync, writeFileSync, mkdirSync, copyFileSync } from "node:fs";
import { join } from "node:path";

const [wasmPath, outputDir, version, sourceDir] = process.argv.slice(2);
const web = join(sourceDir, "web");
const read = (path) => readFileSync(path, "utf8");

const engine = read(join(web, "engine.js")).replace(
  "@TESSARIN_WASM_BASE64@",
  readFileSync(wasmPath).toString("base64"),
);
const banner = `// tessarin ${version}: the Tessarin engine in WebAssembly. MIT licence.\n`;

const packageDir = join(outputDir, "package");
mkdirSync(packageDir, { recursive: true });
writeFileSync(join(packageDir, "tessarin.mjs"), banner + engine + read(join(web, "module_exports.js")));
copyFileSync(join(web, "tessarin.d.ts"), join(packageDir, "tessarin.d.ts"));
copyFileSync(join(web, "package-readme.md"), join(packageDir, "README.md"));
copyFileSync(join(sourceDir, "LICENSE"), join(packageDir, "LICENSE"));
writeFileSync(join(packageDir, "package.json"), read(join(web, "package.json.in")).replace("@VERSION@", version));

// The page: its script is the engine and the page's own code in one module;
// its icon is inlined too, so that it asks for nothing.
const icon = readFileSync(join(sourceDir, "resources", "icons", "tessarin-32.png")).toString("base64");
const script = (banner + engine + read(join(web, "page.js"))).replaceAll("</script", "<\\/script");
const page = read(join(web, "page.html"))
  .replaceAll("@ICON@", `data:image/png;base64,${icon}`)
  .replace("@VERSION@", version)
  .replace("/*@SCRIPT@*/", () => script);
writeFileSync(join(outputDir, "tessarin.html"), page);
console.log(`tessarin.html: ${page.length} bytes; tessarin.wasm: ${readFileSync(wasmPath).length} bytes`);
