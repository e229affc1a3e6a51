// The page's own code. The converter form behaves as the dialog does: the
// From list shows the expected format and a description (and a machine
// count's item says what a number alone counts), Enter or
// "Calculate" converts, and a failure shows the engine's message by the
// input and empties the result. The result and the message always describe
// the text in the field with the choices made: a change of the text takes
// them away (the result then says to calculate), a change of a choice
// converts again. Under the input, what its text is read as.
// Under it, the same moment in every notation of the To list follows the
// typing, and says why when the text is read as none; an empty input ticks
// with the clock. Local time is in the chosen zone, the browser's own at
// first, found by any part of its name. The input, the To choice, a count
// chosen in From and the zone live in the address, so a link or a reload
// shows the same conversion. "Between" shows the span from the input's
// moment to a second one as it is typed, exact and on the zone's calendar,
// and while the second lies ahead, the time left to it, ticking.
import {
  canonicalZone, convert, convertMany, dialogForm, difference, leapSecondsVersion, ownZone, readAs, scan,
  zoneNames,
} from "./engine.js";

const form = dialogForm();
const $ = (id) => document.getElementById(id);
const fields = {
  form: $("converter"), hint: $("hint"), from: $("from"), input: $("input"), to: $("to"),
  result: $("result"), description: $("description"), message: $("message"), readAs: $("read-as"),
  rows: $("all-rows"), status: $("all-status"), reason: $("all-reason"),
  zone: $("zone"), zoneNames: $("zone-names"), zoneMessage: $("zone-message"),
  scanInput: $("scan-input"), scanOutput: $("scan-output"),
  between: $("between-input"), span: $("between-span"), countdown: $("between-countdown"),
  format: $("format"), formatLabel: $("format-label"),
  clockZone: $("clock-zone"), clockAdd: $("clock-add"), clockMessage: $("clock-message"), clockRows: $("clock-rows"),
};

// Every zone of the packed database by its current name, and UTC, offered
// as the zone field is typed; the browser's own chosen.
const zones = new Set(zoneNames());
for (const name of zones) fields.zoneNames.append(new Option(name));
let zone = ownZone;  // the zone of local time: the field's last text that named one
fields.zone.value = zone;
// The item chosen in a list: each option's value is its index in the form's list.
const chosen = (select, rows) => rows[Number(select.value)];
// The From list's last item, after the table's: a pattern of one's own,
// which the input is read by ({ format }).
const patternItem = "pattern";
const byPattern = () => fields.from.value === patternItem;
const options = () => byPattern() ? { zone, format: fields.format.value }
                                  : { zone, from: chosen(fields.from, form.from)?.numbers };
// "local time (Europe/Berlin)", as the dialogs name it, with or without digits.
const withZone = (key, name) => (/^l\d*$/.test(key) ? `${name} (${zone})` : name);

// The zone that a text names: a name of the database in any case, an old
// one (Asia/Calcutta), or the one zone whose place is the text ("tokyo",
// "New York") or whose name holds it; null for none or several.
function zoneNamed(text) {
  const typed = text.trim();
  if (typed === "") return null;
  const canonical = canonicalZone(typed);
  if (canonical && zones.has(canonical)) return canonical;
  const wanted = typed.toLowerCase().replaceAll(" ", "_");
  const all = [...zones];
  for (const matches of [(name) => name.toLowerCase() === wanted,
                         (name) => name.toLowerCase().split("/").pop() === wanted,
                         (name) => name.toLowerCase().includes(wanted)]) {
    const found = all.filter(matches);
    if (found.length === 1) return found[0];
    if (found.length > 1) return null;
  }
  return null;
}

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
{
  // The pattern of one's own, under a heading of its own.
  const group = document.createElement("optgroup");
  group.label = "Your own";
  group.append(new Option("A pattern of your own (strptime)", patternItem));
  fields.from.append(group);
}
// The pattern's field is shown while its item is chosen.
function showPatternField() {
  fields.format.hidden = fields.formatLabel.hidden = !byPattern();
}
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
  if (byPattern()) {
    fields.hint.value = " the pattern's: %Y %m %d %H %M %S %p %b %z ...";
    fields.description.value = " the input read by a strptime pattern of your own";
    return;
  }
  const row = chosen(fields.from, form.from);
  if (!row) return;
  fields.hint.value = row.hint;
  fields.description.value = row.description;
}
// The selected item's format and description from the start.
showInputFormat();

// The table: every item of the To list in its order, under the list's
// headings.
const cells = new Map();
const tableKeys = [];
for (const { item, key, heading } of form.to) {
  const row = fields.rows.insertRow();
  const header = document.createElement("th");
  if (heading) {
    row.className = "group";
    header.scope = "colgroup";
    header.colSpan = 3;
    header.textContent = item;
    row.append(header);
    continue;
  }
  header.scope = "row";
  row.append(header);
  const text = row.insertCell();
  text.className = "text";
  const copyCell = row.insertCell();
  copyCell.className = "copy-cell";
  const copy = document.createElement("button");
  copy.type = "button";
  copy.className = "copy";
  copy.textContent = "Copy";
  copy.addEventListener("click", () => copyText(text.textContent, copy));
  copyCell.append(copy);
  cells.set(key, { text, copy, header, name: item });
  tableKeys.push(key);
}
function nameTableRows() {
  for (const [key, { header, copy, name }] of cells) {
    header.textContent = withZone(key, name);
    copy.setAttribute("aria-label", `Copy ${withZone(key, name)}`);
  }
}
nameTableRows();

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

// The table's moment in each of its keys, in one call to the engine: each
// row's text or the engine's message (a notation that cannot hold the
// moment), by the row's place in tableKeys.
function tableRows() {
  const { texts, messages } = convertMany(tableKeys.map(() => fields.input.value), tableKeys, options());
  const rows = new Map();
  tableKeys.forEach((key, i) => rows.set(key, texts[i] !== null ? { ok: true, text: texts[i] }
                                                              : { ok: false, message: messages[i] }));
  return rows;
}

function showAll() {
  const rows = tooLong() || byPattern() ? null : tableRows();
  const every = rows !== null && [...rows.values()].every((row) => row.ok);
  const all = tooLong() ? { ok: false, message: form.tooManyCharacters }
            : byPattern() ? convert(fields.input.value, "u", options())
            : every ? { ok: true } : { ok: false, message: rows.get(tableKeys[0]).message };
  // A moment that some notation cannot hold (an ObjectId's before 1970),
  // or one read by a pattern: each row by itself, the engine's message in
  // the place of a text.
  const each = !tooLong() && (byPattern() ? all.ok : !all.ok && readAs(fields.input.value, options()).ok);
  if (byPattern() && all.ok) all.ok = false;
  for (const [key, { text, copy }] of cells) {
    const one = !each ? null : byPattern() ? convert(fields.input.value, key, options()) : rows.get(key);
    // Only what changed is touched: assistive technology follows each change.
    const shown = all.ok ? rows.get(key).text : one?.ok ? one.text : one?.message ?? "";
    if (text.textContent !== shown) text.textContent = shown;
    const beyond = one !== null && !one.ok;
    if (text.classList.contains("beyond") !== beyond) text.classList.toggle("beyond", beyond);
    const disabled = !(all.ok || one?.ok);
    if (copy.disabled !== disabled) copy.disabled = disabled;
  }
  // Why the table is empty: the engine's message of the text as it is typed.
  fields.reason.textContent = all.ok || each ? "" : all.message;
  // The table follows the typing silently: a message is shown once, where
  // a conversion puts it.
  fields.status.textContent = all.ok && fields.input.value === "" ? "Now, ticking every second." : "";
}

// What the text in the field is read as, as it is typed.
function showReadAs() {
  if (byPattern()) {
    fields.readAs.textContent = "";
    return;
  }
  const read = tooLong() ? { ok: false } : readAs(fields.input.value, options());
  fields.readAs.textContent = read.ok && read.name ? `Read as: ${read.name}` : "";
}

// The state that the result and the message on screen were calculated
// for, or null when none is shown.
let shownFor = null;
const stateNow = () =>
  JSON.stringify([fields.input.value, options().from ?? options().format ?? "", chosen(fields.to, form.to)?.key ?? "",
                  zone]);

function calculate() {
  const key = chosen(fields.to, form.to)?.key ?? "";
  const outcome = tooLong() ? { ok: false, message: form.tooManyCharacters }
                            : convert(fields.input.value, key, options());
  fields.result.value = outcome.ok ? outcome.text : "";
  fields.message.textContent = outcome.ok ? "" : outcome.message;
  // Which unit a number's size chose, beside the result.
  fields.status.textContent = outcome.note ?? "";
  shownFor = stateNow();
  showFormState();
  saveAddress();
}
// A result or message on screen is of the input and the choices now shown.
const showing = () => shownFor !== null;

// After a change: a result or message of another text is taken away, and
// the empty result says what gives one; the input is marked while the
// message of its text stands.
function showFormState() {
  if (shownFor !== null && shownFor !== stateNow()) {
    shownFor = null;
    fields.result.value = "";
    fields.message.textContent = "";
    fields.status.textContent = "";
  }
  fields.result.placeholder = shownFor === null ? "Press Enter to calculate" : "";
  if (fields.message.textContent !== "") fields.input.setAttribute("aria-invalid", "true");
  else fields.input.removeAttribute("aria-invalid");
}

// ---------------------------------------------------------------- the address
function saveAddress() {
  // A refused input (longer than the form takes) leaves the address as it
  // was: a pasted megabyte is no link.
  if (tooLong()) return;
  const state = new URLSearchParams();
  if (fields.input.value !== "") state.set("in", fields.input.value);
  const key = chosen(fields.to, form.to)?.key;
  if (key && fields.to.selectedIndex !== 0) state.set("to", key);
  const numbers = chosen(fields.from, form.from)?.numbers;
  if (numbers) state.set("from", numbers);
  if (zone !== ownZone) state.set("zone", zone);
  if (fields.between.value !== "") state.set("between", fields.between.value);
  if (byPattern()) state.set("format", fields.format.value);
  if (clockZones.length > 0) state.set("clock", clockZones.join(","));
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
  else if (state.has("format")) fields.from.value = patternItem;
  else if (chosen(fields.from, form.from)?.numbers || byPattern()) fields.from.selectedIndex = 0;
  fields.format.value = state.get("format") ?? "";
  showPatternField();
  clockZones = (state.get("clock") ?? "").split(",").map((name) => canonicalZone(name)).filter((name) => name);
  clockZones = [...new Set(clockZones)];
  showInputFormat();
  // An old name of a zone (Asia/Calcutta) chooses the zone it stands for.
  const named = canonicalZone(state.get("zone") ?? "");
  zone = named && zones.has(named) ? named : ownZone;
  fields.zone.value = zone;
  fields.zoneMessage.textContent = "";
  fields.zone.removeAttribute("aria-invalid");
  fields.between.value = state.get("between") ?? "";
  shownFor = null;
  fields.result.value = "";
  fields.message.textContent = "";
  showZone();
  showReadAs();
  showBetween();
  showClock();
  if (state.has("in") || state.has("to") || state.has("zone")) calculate();
  else showFormState();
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
    ? `${exact.text}, ${counted.text} in ${zone}` : exact.text;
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

// ---------------------------------------------------------------- world clock
// The input's moment in the zones the user added, each as local time there
// (l@ZONE), in the order added; kept in the address.
let clockZones = [];
function showClock() {
  const rows = [];
  for (const name of clockZones) {
    const row = document.createElement("tr");
    const place = document.createElement("th");
    place.scope = "row";
    place.textContent = name;
    const text = document.createElement("td");
    text.className = "text";
    const shown = tooLong() ? { ok: false, message: form.tooManyCharacters }
                            : convert(fields.input.value, `l@${name}`, options());
    text.textContent = shown.ok ? shown.text : shown.message;
    const remove = document.createElement("td");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "Remove";
    button.setAttribute("aria-label", `Remove ${name}`);
    button.addEventListener("click", () => {
      clockZones = clockZones.filter((other) => other !== name);
      showClock();
      saveAddress();
      fields.clockZone.focus();
    });
    remove.append(button);
    row.append(place, text, remove);
    rows.push(row);
  }
  // Rows are rebuilt only where their text changed: a screen reader follows each change.
  const texts = rows.map((row) => row.textContent).join("\n");
  if (fields.clockRows.dataset.texts !== texts) {
    fields.clockRows.replaceChildren(...rows);
    fields.clockRows.dataset.texts = texts;
  }
}
function addClockZone() {
  const named = zoneNamed(fields.clockZone.value);
  if (named === null) {
    const typed = fields.clockZone.value.trim();
    const refused = typed === "" ? null : convert("", "u", { zone: typed });
    fields.clockMessage.textContent = refused && !refused.ok ? refused.message : "";
    return;
  }
  fields.clockMessage.textContent = "";
  fields.clockZone.value = "";
  if (!clockZones.includes(named)) clockZones.push(named);
  showClock();
  saveAddress();
}
fields.clockAdd.addEventListener("click", addClockZone);
fields.clockZone.addEventListener("keydown", (event) => {
  if (event.key === "Enter") {
    event.preventDefault();
    addClockZone();
  }
});

// ---------------------------------------------------------------- events
// A new From item shows its format, as in the dialog, and converts again
// what was converted: what a number alone counts may have changed. The
// table below, which follows the typing, follows it too.
fields.from.addEventListener("change", () => {
  showPatternField();
  showInputFormat();
  showAll();
  showReadAs();
  if (showing()) calculate();
  else saveAddress();
});
fields.form.addEventListener("submit", (event) => {
  event.preventDefault();
  calculate();
});
// The address is written once the typing pauses: browsers ignore a page
// that rewrites it on every keystroke.
let addressTimer = 0;
fields.input.addEventListener("input", () => {
  // The result and the message were of the text before; the table and what
  // the text is read as follow the new one.
  showFormState();
  showAll();
  showReadAs();
  showBetween();
  showClock();
  clearTimeout(addressTimer);
  addressTimer = setTimeout(saveAddress, 400);
});
fields.format.addEventListener("input", () => {
  showFormState();
  showAll();
  showClock();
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
  nameTableRows();
  showAll();
}
function pickZone(name) {
  zone = name;
  fields.zone.value = name;
  fields.zoneMessage.textContent = "";
  fields.zone.removeAttribute("aria-invalid");
  showZone();
  showScanned();
  showBetween();
  showClock();
  if (showing()) calculate();
  else saveAddress();
}
// A zone's whole name, typed or picked from the offers, chooses it at once;
// any other text when it is left or Enter is pressed: the one zone it
// names, else the engine's message and the zone as it was.
fields.zone.addEventListener("input", () => {
  const typed = fields.zone.value;
  if (zones.has(typed) && typed !== zone) pickZone(typed);
});
fields.zone.addEventListener("change", () => {
  const named = zoneNamed(fields.zone.value);
  if (named !== null) {
    pickZone(named);
    return;
  }
  const typed = fields.zone.value.trim();
  if (typed === "") {
    fields.zone.value = zone;
    return;
  }
  // The engine's word for a zone that it does not know; local time stays
  // in the zone before, which the list's items name.
  const refused = convert("", "u", { zone: typed });
  if (refused.ok) {
    pickZone(typed);
    return;
  }
  fields.zoneMessage.textContent = refused.message;
  fields.zone.setAttribute("aria-invalid", "true");
});
fields.zone.addEventListener("keydown", (event) => {
  // Enter in the zone field chooses the zone, and converts nothing else.
  if (event.key === "Enter") {
    event.preventDefault();
    fields.zone.dispatchEvent(new Event("change"));
  }
});
window.addEventListener("hashchange", loadAddress);

// The clock: an empty input shows now, on the second.
function tick() {
  if (fields.input.value === "") {
    showAll();
    showBetween();
    showClock();
  } else {
    showCountdown();
  }
  setTimeout(tick, 1000 - (Date.now() % 1000) + 5);
}

$("leap-version").textContent = leapSecondsVersion || "none";
loadAddress();
performance.mark("tessarin-first-result");
tick();
fields.input.focus();
document.documentElement.dataset.ready = "true";
