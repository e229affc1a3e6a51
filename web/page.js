// The page's own code. The converter form behaves as the dialog does: the
// From list shows the expected format and a description (and a machine
// count's item says what a number alone counts), Enter or
// "Calculate" converts, and a failure shows the engine's message in place and
// empties the result.
// Under it, the same moment in every notation follows the typing, and an
// empty input ticks with the clock. Local time is in the chosen zone, the
// browser's own at first. The input, the To choice, a count chosen in From
// and the zone live in the address, so a link or a reload shows the same
// conversion. "Between" shows the span from the input's moment to a second
// one as it is typed, exact and on the zone's calendar, and while the
// second lies ahead, the time left to it, ticking.
import {
  canonicalZone, convert, convertAll, dialogForm, difference, ownZone, scan, zoneNames,
} from "./engine.js";

const form = dialogForm();
const $ = (id) => document.getElementById(id);
const fields = {
  form: $("converter"), hint: $("hint"), from: $("from"), input: $("input"), to: $("to"),
  result: $("result"), description: $("description"), message: $("message"),
  rows: $("all-rows"), status: $("all-status"), zone: $("zone"),
  scanInput: $("scan-input"), scanOutput: $("scan-output"),
  between: $("between-input"), span: $("between-span"), countdown: $("between-countdown"),
};

// The table's rows: convertAll's texts that the To list has, in convertAll's
// order, named as the To list names them.
const notations = form.allKeys
  .map((key) => ({ key, row: form.to.find((row) => row.key === key || row.key === `${key}4`) }))
  .filter(({ row }) => row)
  .map(({ key, row }) => ({ key, name: row.item }));

// Every zone of the packed database by its current name, and UTC; the
// browser's own chosen.
const zones = new Set(zoneNames());
for (const zone of zones) fields.zone.add(new Option(zone));
fields.zone.value = ownZone;
// The item chosen in a list: each option's value is its index in the form's list.
const chosen = (select, rows) => rows[Number(select.value)];
const options = () => ({ zone: fields.zone.value, from: chosen(fields.from, form.from)?.numbers });
// "local time (Europe/Berlin)", as the dialogs name it.
const withZone = (key, name) => (/^l\d*$/.test(key) ? `${name} (${fields.zone.value})` : name);

// Each heading of the form's list begins a group of the items after it.
function fillList(select, rows) {
  let group = select;
  rows.forEach((row, index) => {
    if (row.heading) {
      group = document.createElement("optgroup");
      group.label = row.item;
      select.append(group);
    } else {
      group.append(new Option(row.item, String(index)));
    }
  });
}
fillList(fields.from, form.from);
fillList(fields.to, form.to);
function nameZoneItems() {
  for (const option of fields.to.options) {
    const row = form.to[Number(option.value)];
    option.text = withZone(row.key, row.item);
  }
}
nameZoneItems();
// A longer input than the dialogs take is refused, as they refuse it; the
// field takes any, so that a paste is never cut unseen.
const tooLong = () => fields.input.value.length > form.maxInputCharacters;

function showInputFormat() {
  const row = chosen(fields.from, form.from);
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
  const all = tooLong() ? { ok: false } : convertAll(fields.input.value, options());
  for (const [key, { text, copy }] of cells) {
    text.textContent = all.ok ? all.texts[key] : "";
    copy.disabled = !all.ok;
  }
  // The table follows the typing silently: a message is shown once, where
  // a conversion puts it.
  fields.status.textContent = all.ok && fields.input.value === "" ? "Now, ticking every second." : "";
}

function calculate() {
  const key = chosen(fields.to, form.to)?.key ?? "";
  const outcome = tooLong() ? { ok: false, message: form.tooManyCharacters }
                            : convert(fields.input.value, key, options());
  fields.result.value = outcome.ok ? outcome.text : "";
  fields.message.textContent = outcome.ok ? "" : outcome.message;
  // Which unit a number's size chose, beside the result.
  fields.status.textContent = outcome.note ?? "";
  saveAddress();
}
// A result or message on screen is of the input and To choice now shown.
const showing = () => fields.result.value !== "" || fields.message.textContent !== "";

// ---------------------------------------------------------------- the address
function saveAddress() {
  const state = new URLSearchParams();
  if (fields.input.value !== "") state.set("in", fields.input.value);
  const key = chosen(fields.to, form.to)?.key;
  if (key && fields.to.selectedIndex !== 0) state.set("to", key);
  const numbers = chosen(fields.from, form.from)?.numbers;
  if (numbers) state.set("from", numbers);
  if (fields.zone.value !== ownZone) state.set("zone", fields.zone.value);
  if (fields.between.value !== "") state.set("between", fields.between.value);
  const hash = state.toString();
  const address = location.href.split("#")[0] + (hash ? `#${hash}` : "");
  if (address !== location.href) history.replaceState(null, "", address);
}

function loadAddress() {
  const state = new URLSearchParams(location.hash.slice(1));
  fields.input.value = state.get("in") ?? "";
  const index = form.to.findIndex((row) => row.key === state.get("to"));
  if (index >= 0) fields.to.value = String(index);
  else fields.to.selectedIndex = 0;
  const from = form.from.findIndex((row) => row.numbers && row.numbers === state.get("from"));
  if (from >= 0) fields.from.value = String(from);
  else if (chosen(fields.from, form.from)?.numbers) fields.from.selectedIndex = 0;
  showInputFormat();
  // An old name of a zone (Asia/Calcutta) chooses the zone it stands for.
  const zone = canonicalZone(state.get("zone") ?? "");
  fields.zone.value = zone && zones.has(zone) ? zone : ownZone;
  fields.between.value = state.get("between") ?? "";
  showZone();
  showBetween();
  if (state.has("in") || state.has("to") || state.has("zone")) calculate();
}

// ---------------------------------------------------------------- a text
// The timestamps in a pasted text, each shown in the To notation and the
// zone, marked, with its original on hover or focus; every other character
// as it was.
function showScanned() {
  const key = chosen(fields.to, form.to)?.key ?? "";
  const text = fields.scanInput.value;
  const output = fields.scanOutput;
  output.replaceChildren();
  if (text === "" || key === "") return;
  const scanned = scan(text, key, options());
  if (!scanned.ok) {
    output.textContent = scanned.message;
    return;
  }
  let at = 0;
  for (const found of scanned.found) {
    output.append(text.slice(at, found.offset));
    const mark = document.createElement("mark");
    mark.tabIndex = 0;
    if (found.ok) {
      mark.textContent = found.result;
      mark.dataset.original = found.text;
      mark.setAttribute("aria-label", `${found.result}, from ${found.text}`);
    } else {
      mark.textContent = found.text;
      mark.className = "failed";
      mark.dataset.original = found.message;
      mark.setAttribute("aria-label", `${found.text}: ${found.message}`);
    }
    output.append(mark);
    at = found.offset + found.length;
  }
  output.append(text.slice(at));
}

// ---------------------------------------------------------------- between
// The span from the input's moment to the second: exact, and counted on the
// calendar of the zone where that says more; or the engine's message.
function showBetween() {
  const second = fields.between.value;
  if (second === "" || tooLong()) {
    fields.span.textContent = "";
    fields.countdown.textContent = "";
    return;
  }
  // One reading of the clock, to the second, for both moments: "now + 90d"
  // is P90D from an empty input, and the time left is whole seconds.
  const now = { ...options(), now: "now/s" };
  const exact = difference(fields.input.value, second, now);
  if (!exact.ok) {
    fields.span.textContent = exact.message;
    fields.countdown.textContent = "";
    return;
  }
  const counted = difference(fields.input.value, second, { ...now, calendar: true });
  fields.span.textContent = counted.ok && counted.text !== exact.text
    ? `${exact.text}, ${counted.text} in ${fields.zone.value}` : exact.text;
  showCountdown();
}

// The time left until the second moment, while it lies ahead; nothing once
// it has come.
function showCountdown() {
  if (fields.between.value === "") return;
  const left = difference("", fields.between.value, { ...options(), now: "now/s" });
  fields.countdown.textContent = left.ok && !left.text.startsWith("-") && left.text !== "PT0S"
    ? `${left.text} from now` : "";
}

// ---------------------------------------------------------------- events
// A new From item shows its format, as in the dialog; the table below, which
// follows the typing, follows what a number alone counts too.
fields.from.addEventListener("change", () => {
  showInputFormat();
  showAll();
  saveAddress();
});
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
  showBetween();
  clearTimeout(addressTimer);
  addressTimer = setTimeout(saveAddress, 400);
});
fields.to.addEventListener("change", () => {
  if (showing()) calculate();
  else saveAddress();
  showScanned();
});
fields.scanInput.addEventListener("input", showScanned);
fields.between.addEventListener("input", () => {
  showBetween();
  clearTimeout(addressTimer);
  addressTimer = setTimeout(saveAddress, 400);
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
  showScanned();
  showBetween();
  if (showing()) calculate();
  else saveAddress();
});
window.addEventListener("hashchange", loadAddress);

// The clock: an empty input shows now, on the second.
function tick() {
  if (fields.input.value === "") {
    showAll();
    showBetween();
  } else {
    showCountdown();
  }
  setTimeout(tick, 1000 - (Date.now() % 1000) + 5);
}

loadAddress();
performance.mark("tessarin-first-result");
tick();
fields.input.focus();
document.documentElement.dataset.ready = "true";
