// The page's own code. The converter form behaves as the dialog does: the
// From list only shows the expected format and a description, Enter or
// "Calculate" converts, and a failure shows the engine's message in place and
// empties the result.
// Under it, the same moment in every notation follows the typing, and an
// empty input ticks with the clock. Local time is in the chosen zone, the
// browser's own at first. The input, the To choice and the zone live in the
// address, so a link or a reload shows the same conversion.
import { convert, convertAll, dialogForm, ownZone } from "./engine.js";

const form = dialogForm();
const $ = (id) => document.getElementById(id);
const fields = {
  form: $("converter"), hint: $("hint"), from: $("from"), input: $("input"), to: $("to"),
  result: $("result"), description: $("description"), message: $("message"),
  rows: $("all-rows"), status: $("all-status"), zone: $("zone"),
};

// The table's rows, in convertAll's order, named as the To list names them.
const notations = ["s", "g", "q", "j", "u", "x", "i", "l", "jd"].map((key) => ({
  key,
  name: form.to.find((row) => row.key === key || row.key === `${key}4`).item,
}));

// Every zone the browser knows, and UTC; the browser's own chosen.
const zones = new Set(Intl.supportedValuesOf?.("timeZone") ?? []);
zones.add("UTC").add(ownZone);
for (const zone of [...zones].sort()) fields.zone.add(new Option(zone));
fields.zone.value = ownZone;
const options = () => ({ zone: fields.zone.value });
// "local time (Europe/Berlin)", as the dialogs name it.
const withZone = (key, name) => (key === "l" ? `${name} (${fields.zone.value})` : name);

function fillList(select, rows) {
  for (const row of rows) select.add(new Option(row.item));
}
fillList(fields.from, form.from);
fillList(fields.to, form.to);
function nameZoneItems() {
  form.to.forEach((row, index) => (fields.to.options[index].text = withZone(row.key, row.item)));
}
nameZoneItems();
fields.input.maxLength = form.maxInputCharacters;

function showInputFormat() {
  const row = form.from[fields.from.selectedIndex];
  if (!row) return;
  fields.hint.value = row.hint;
  fields.description.value = row.description;
}
// The selected item's format and description from the start.
showInputFormat();

const cells = new Map();
for (const { key, name } of notations) {
  const row = fields.rows.insertRow();
  const header = document.createElement("th");
  header.scope = "row";
  header.textContent = withZone(key, name);
  row.append(header);
  const text = row.insertCell();
  text.className = "text";
  const copyCell = row.insertCell();
  copyCell.className = "copy-cell";
  const copy = document.createElement("button");
  copy.type = "button";
  copy.className = "copy";
  copy.textContent = "Copy";
  copy.setAttribute("aria-label", `Copy ${withZone(key, name)}`);
  copy.addEventListener("click", () => copyText(text.textContent, copy));
  copyCell.append(copy);
  cells.set(key, { text, copy, header, name });
}

async function copyText(text, button) {
  if (!text) return;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Pages opened from disk may have no clipboard access: copy by selection.
    const scratch = document.createElement("textarea");
    scratch.value = text;
    document.body.append(scratch);
    scratch.select();
    document.execCommand("copy");
    scratch.remove();
  }
  button.textContent = "Copied";
  fields.status.textContent = "Copied.";  // the polite region tells screen readers
  setTimeout(() => {
    button.textContent = "Copy";
    if (fields.status.textContent === "Copied.") showAll();
  }, 1200);
}

function showAll() {
  const all = convertAll(fields.input.value, options());
  for (const [key, { text, copy }] of cells) {
    text.textContent = all.ok ? all.texts[key] : "";
    copy.disabled = !all.ok;
  }
  // The table follows the typing silently: a message is shown once, where
  // a conversion puts it.
  fields.status.textContent = all.ok && fields.input.value === "" ? "Now, ticking every second." : "";
}

function calculate() {
  const key = form.to[fields.to.selectedIndex]?.key ?? "";
  const outcome = convert(fields.input.value, key, options());
  fields.result.value = outcome.ok ? outcome.text : "";
  fields.message.textContent = outcome.ok ? "" : outcome.message;
  saveAddress();
}
// A result or message on screen is of the input and To choice now shown.
const showing = () => fields.result.value !== "" || fields.message.textContent !== "";

// ---------------------------------------------------------------- the address
function saveAddress() {
  const state = new URLSearchParams();
  if (fields.input.value !== "") state.set("in", fields.input.value);
  const key = form.to[fields.to.selectedIndex]?.key;
  if (key && fields.to.selectedIndex !== 0) state.set("to", key);
  if (fields.zone.value !== ownZone) state.set("zone", fields.zone.value);
  const hash = state.toString();
  const address = location.href.split("#")[0] + (hash ? `#${hash}` : "");
  if (address !== location.href) history.replaceState(null, "", address);
}

function loadAddress() {
  const state = new URLSearchParams(location.hash.slice(1));
  fields.input.value = (state.get("in") ?? "").slice(0, form.maxInputCharacters);
  const index = form.to.findIndex((row) => row.key === state.get("to"));
  fields.to.selectedIndex = index >= 0 ? index : 0;
  const zone = state.get("zone");
  fields.zone.value = zone && zones.has(zone) ? zone : ownZone;
  showZone();
  if (state.has("in") || state.has("to") || state.has("zone")) calculate();
}

// ---------------------------------------------------------------- events
fields.from.addEventListener("change", showInputFormat);
fields.form.addEventListener("submit", (event) => {
  event.preventDefault();
  calculate();
});
// The address is written once the typing pauses: browsers ignore a page
// that rewrites it on every keystroke.
let addressTimer = 0;
fields.input.addEventListener("input", () => {
  // The message was of the text before; the table follows the new one.
  fields.message.textContent = "";
  showAll();
  clearTimeout(addressTimer);
  addressTimer = setTimeout(saveAddress, 400);
});
fields.to.addEventListener("change", () => {
  if (showing()) calculate();
  else saveAddress();
});
// A new zone renames local time and converts again.
function showZone() {
  nameZoneItems();
  for (const [key, { header, copy, name }] of cells) {
    header.textContent = withZone(key, name);
    copy.setAttribute("aria-label", `Copy ${withZone(key, name)}`);
  }
  showAll();
}
fields.zone.addEventListener("change", () => {
  showZone();
  if (showing()) calculate();
  else saveAddress();
});
window.addEventListener("hashchange", loadAddress);

// The clock: an empty input shows now, on the second.
function tick() {
  if (fields.input.value === "") showAll();
  setTimeout(tick, 1000 - (Date.now() % 1000) + 5);
}

loadAddress();
performance.mark("tessarin-first-result");
tick();
fields.input.focus();
document.documentElement.dataset.ready = "true";
