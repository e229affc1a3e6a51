// Drives Firefox for page_test.py: puppeteer-core over WebDriver BiDi, with
// the operations that the test's Selenium browsers have. One JSON request a
// line on standard input ({op, args}), one JSON answer a line on standard
// output ({value} or {error}). Elements go back and forth as numbers.
// Usage: node puppeteer_bridge.mjs FIREFOX PUPPETEER_CORE_DIR
import { createInterface } from "node:readline";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [firefox, tools] = process.argv.slice(2);
const { default: puppeteer } = await import(
  pathToFileURL(join(tools, "node_modules", "puppeteer-core", "lib", "esm", "puppeteer", "puppeteer-core.js")).href);

const browser = await puppeteer.launch({
  browser: "firefox",
  executablePath: firefox,
  headless: true,
  userDataDir: mkdtempSync(join(tmpdir(), "tessarin-firefox-")),
  // Nothing the browser would fetch for itself: updates, telemetry, safe browsing.
  extraPrefsFirefox: {
    "app.update.enabled": false,
    "browser.safebrowsing.malware.enabled": false,
    "browser.safebrowsing.phishing.enabled": false,
    "datareporting.policy.dataSubmissionEnabled": false,
    "network.captive-portal-service.enabled": false,
    "network.connectivity-service.enabled": false,
  },
});
const page = await browser.newPage();
await page.setViewport({ width: 1024, height: 900 });

const requests = [];
const errors = [];
page.on("request", (request) => requests.push(request.url()));
page.on("pageerror", (error) => errors.push(String(error.message ?? error)));
page.on("console", (message) => {
  if (message.type() === "error") errors.push(message.text());
});

const elements = [];
const remember = (handles) => handles.map((handle) => elements.push(handle) - 1);
const element = (id) => {
  if (!Number.isInteger(id) || elements[id] === undefined) throw new Error(`no element ${id}`);
  return elements[id];
};
// Selenium's script arguments: {"element": id} stands for an element.
const argument = (value) =>
  value !== null && typeof value === "object" && "element" in value ? element(value.element) : value;

const operations = {
  async open(url) {
    elements.length = 0;
    await page.goto(url);
  },
  url: () => page.url(),
  async reload() {
    elements.length = 0;
    await page.reload();
  },
  // The elements matching selector whose accessible name is name: those
  // that the page's candidates script (page_test.py's) keeps, each asked
  // by an accessibility query rooted at itself, which Firefox answers in a
  // tenth of the time of one over the whole page.
  async named(name, selector, candidates) {
    const quoted = JSON.stringify(name);
    const kept = await page.evaluate((source, css, wanted) => new Function(source).call(null, css, wanted)
      .map((node) => [...document.querySelectorAll(css)].indexOf(node)), candidates, selector, name);
    const all = await page.$$(selector);
    const found = [];
    for (const index of kept) {
      const handle = all[index];
      for (const match of await handle.$$(`::-p-aria(${quoted})`)) {
        if (await match.evaluate((node, self) => node === self, handle)) found.push(handle);
      }
    }
    return remember(found);
  },
  all: async (selector) => remember(await page.$$(selector)),
  // A Selenium script: a function body that reads `arguments`.
  js: (body, ...args) =>
    page.evaluate((source, ...values) => new Function(source).apply(null, values), body, ...args.map(argument)),
  type: (id, text) => element(id).type(text),
  async clear(id) {
    await element(id).evaluate((field) => {
      field.focus();
      field.select();
    });
    await page.keyboard.press("Backspace");
  },
  press: (key) => page.keyboard.press(key),
  send: (id, key) => element(id).press(key),
  click: (id) => element(id).click(),
  async select(id, text) {
    const value = await element(id).evaluate(
      (list, wanted) => [...list.options].find((option) => option.text === wanted)?.value, text);
    if (value === undefined) throw new Error(`no item ${text}`);
    await element(id).select(value);
  },
  resize: (width, height) => page.setViewport({ width, height }),
  log: () => ({ requests, errors }),
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const { op, args = [] } = JSON.parse(line);
  let answer;
  try {
    if (!(op in operations)) throw new Error(`unknown operation ${op}`);
    const value = await operations[op](...args);
    answer = { value: value === undefined ? null : value };
  } catch (error) {
    answer = { error: String(error.message ?? error) };
  }
  process.stdout.write(JSON.stringify(answer) + "\n");
}
await browser.close();
