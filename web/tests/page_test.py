#!/usr/bin/python3
"""The page in a real browser, the same checks in every engine: Chromium
(headless, WebDriver), WebKitGTK (WebKitWebDriver's MiniBrowser, under Xvfb
when there is no display) and Firefox ESR (puppeteer-core over WebDriver BiDi,
through puppeteer_bridge.mjs). Every control is found by its accessible name,
as a screen reader announces it. The page is opened from disk and must ask
for nothing else and raise no error.
Usage: page_test.py chromium|webkit|firefox TESSARIN_HTML"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

from selenium import webdriver
from selenium.webdriver import ActionChains
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

# Selenium 4.8 warns of its own WebKitGTK constructor's arguments.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="selenium")

ENGINE = sys.argv.pop(1)
PAGE = os.path.abspath(sys.argv.pop(1))
URL = "file://" + PAGE

# The controls that carry a name.
NAMED = "input, select, button, output, [role]"

# The controls that may carry a name: its text is in their label, their
# aria-label or aria-labelledby, their own text or their value.
CANDIDATES = """
const [css, name] = arguments;  // a function body: Selenium's script, the bridge's too
return [...document.querySelectorAll(css)].filter((control) => {
  const texts = [control.getAttribute("aria-label"), control.textContent, control.value,
                 ...[...(control.labels ?? [])].map((label) => label.textContent),
                 ...(control.getAttribute("aria-labelledby") ?? "").split(" ").filter(Boolean)
                   .map((id) => document.getElementById(id)?.textContent)];
  return texts.some((text) => typeof text === "string" && text.includes(name));
});
"""

# Collects what the page throws, in every engine; set after each load.
CATCH_ERRORS = """
window.tessarinErrors = [];
addEventListener("error", (event) => tessarinErrors.push(String(event.message)));
addEventListener("unhandledrejection", (event) => tessarinErrors.push(String(event.reason)));
"""


class SeleniumBrowser:
    """Chromium or WebKitGTK through Selenium's WebDriver."""

    def __init__(self, engine):
        self.keys = {"Enter": Keys.ENTER, "Backspace": Keys.BACKSPACE, "Tab": Keys.TAB,
                     "ArrowDown": Keys.ARROW_DOWN}
        self.engine = engine
        self.display = None
        if engine == "chromium":
            options = webdriver.ChromeOptions()
            options.binary_location = os.environ.get("TESSARIN_CHROMIUM", "/usr/bin/chromium")
            for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--window-size=1024,900"):
                options.add_argument(flag)
            options.add_argument("--user-data-dir=" + tempfile.mkdtemp(prefix="tessarin-chromium-"))
            if hasattr(os, "geteuid") and os.geteuid() == 0:
                options.add_argument("--no-sandbox")  # Chromium will not start as root otherwise
            options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
            service = Service(os.environ.get("TESSARIN_CHROMEDRIVER", "/usr/bin/chromedriver"))
            self.driver = webdriver.Chrome(service=service, options=options)
        else:
            # MiniBrowser has no headless mode: it needs a display.
            if not os.environ.get("DISPLAY"):
                self.display = start_xvfb()
            options = webdriver.WebKitGTKOptions()
            options.binary_location = os.environ["TESSARIN_MINIBROWSER"]
            options.add_argument("--automation")
            self.driver = webdriver.WebKitGTK(
                executable_path=os.environ.get("TESSARIN_WEBKITWEBDRIVER", "/usr/bin/WebKitWebDriver"),
                options=options)
            self.driver.set_window_size(1024, 900)

    def open(self, url):
        self.driver.get(url)

    def url(self):
        return self.driver.current_url

    def reload(self):
        self.driver.refresh()

    def named(self, name):
        # The controls whose label, text or value holds the name, then the
        # one that the engine names so: one question of the accessibility
        # tree per candidate, not per control.
        candidates = self.driver.execute_script(CANDIDATES, NAMED, name)
        return [e for e in candidates if e.accessible_name == name]

    def all(self, selector):
        return self.driver.find_elements(By.CSS_SELECTOR, selector)

    def js(self, body, *elements):
        return self.driver.execute_script(body, *elements)

    def type(self, element, text):
        element.send_keys(text)

    def clear(self, element):
        element.clear()

    def press(self, key):
        ActionChains(self.driver).send_keys(self.keys[key]).perform()

    def send(self, element, key):
        element.send_keys(self.keys[key])

    def click(self, element):
        element.click()

    def select(self, element, text):
        Select(element).select_by_visible_text(text)

    def resize(self, width, height):
        self.driver.set_window_size(width, height)

    def log(self):
        """The requests and errors the driver saw; None where it cannot tell."""
        if self.engine != "chromium":
            return None, None
        requests = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                requests.append(message["params"]["request"]["url"])
        errors = [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        return requests, errors

    def quit(self):
        self.driver.quit()
        if self.display is not None:
            self.display.kill()
            self.display.wait()


class BridgedBrowser:
    """Firefox through puppeteer_bridge.mjs; elements are numbers."""

    def __init__(self):
        bridge = os.path.join(os.path.dirname(os.path.abspath(__file__)), "puppeteer_bridge.mjs")
        self.process = subprocess.Popen(
            [os.environ.get("TESSARIN_NODE", "node"), bridge,
             os.environ.get("TESSARIN_FIREFOX", "/usr/bin/firefox-esr"), os.environ["TESSARIN_BROWSER_TOOLS"]],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def call(self, op, *args):
        self.process.stdin.write(json.dumps({"op": op, "args": list(args)}) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the Firefox bridge ended")
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(f"{op}: {answer['error']}")
        return answer["value"]

    def open(self, url): self.call("open", url)
    def url(self): return self.call("url")
    def reload(self): self.call("reload")
    def named(self, name): return self.call("named", name, NAMED, CANDIDATES)
    def all(self, selector): return self.call("all", selector)
    def js(self, body, *elements): return self.call("js", body, *({"element": e} for e in elements))
    def type(self, element, text): self.call("type", element, text)
    def clear(self, element): self.call("clear", element)
    def press(self, key): self.call("press", key)
    def send(self, element, key): self.call("send", element, key)
    def click(self, element): self.call("click", element)
    def select(self, element, text): self.call("select", element, text)
    def resize(self, width, height): self.call("resize", width, height)

    def log(self):
        log = self.call("log")
        return log["requests"], log["errors"]

    def quit(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as answer:
        os.environ["DISPLAY"] = ":" + answer.readline().strip()
    return server


def start_browser():
    return BridgedBrowser() if ENGINE == "firefox" else SeleniumBrowser(ENGINE)


NUMBER_ALONE = ("Error: a number alone names no notation; write U1766548862 for Unix seconds, "
                "@1766548862.5 for seconds with decimals or U1766548862345ms for milliseconds, "
                "or choose what it counts in the From list.")


class Page(unittest.TestCase):
    opened = {URL}  # every page a test opened: the only requests allowed
    blocked_on_purpose = False  # a test put a script into a page that the policy blocked

    @classmethod
    def setUpClass(cls):
        cls.browser = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def setUp(self):
        self.open(URL)

    def open(self, url=None):
        if url is None:
            self.browser.reload()
        else:
            Page.opened.add(url)
            self.browser.open(url)
        self.wait_until("return document.documentElement.dataset.ready === 'true'")
        self.browser.js(CATCH_ERRORS)

    def tearDown(self):
        self.assertEqual(self.browser.js("return window.tessarinErrors"), [])

    def wait_until(self, condition, seconds=10):
        deadline = time.monotonic() + seconds
        while not self.browser.js(condition):
            self.assertLess(time.monotonic(), deadline, f"waited for: {condition}")
            time.sleep(0.05)

    def named(self, name):
        """The one control whose accessible name is name."""
        found = self.browser.named(name)
        self.assertEqual(len(found), 1, f"controls named {name!r}: {len(found)}")
        return found[0]

    def value(self, name):
        return self.browser.js("return arguments[0].value", self.named(name))

    def message(self):
        return self.browser.js("return document.querySelector('[role=alert]').textContent.trim()")

    def choose(self, name, item):
        self.browser.select(self.named(name), item)

    def pick_zone(self, text):
        """Types text into the zone field and leaves it, as a user does."""
        self.browser.js(f"const field = arguments[0]; field.value = {json.dumps(text)};"
                        "field.dispatchEvent(new Event('input')); field.dispatchEvent(new Event('change'));",
                        self.named("Time zone:"))

    def zones_offered(self):
        return self.browser.js(
            "return [...document.getElementById('zone-names').options].map((option) => option.value)")

    def table(self):
        """The table's rows, each its name and its text."""
        return self.browser.js(
            "return [...document.querySelectorAll('table tr:not(.group)')]"
            ".map((row) => [row.querySelector('th').textContent, row.querySelector('td.text').textContent])")

    def enter(self, text):
        field = self.named("Input:")
        self.browser.clear(field)
        self.browser.type(field, text)
        return field

    def calculate(self, text, to=None, press_enter=True):
        field = self.enter(text)
        if to is not None:
            self.choose("To:", to)
        if press_enter:
            self.browser.send(field, "Enter")
        else:
            self.browser.click(self.named("Calculate"))
        return self.value("Result:"), self.message()

    def test_conversions_of_every_notation_and_bad_inputs(self):
        rows = [
            ("U0", "the Gregorian calendar", "1970-01-01T00:00:00", ""),
            ("[19]7340.5", "the Julian calendar", "2270=01=16T00:00:00", ""),
            ("2000-01-01T12:30", "traditional Unix time (hex)", "U0x386df348", ""),
            ("1999=12=19", "Stardate", "[-30]4135.0000", ""),
            ("2000*01*01", "the Gregorian calendar", "1999-12-31T16:08:24", ""),
            ("U0x10", "traditional Unix time", "U16", ""),
            ("2000-02-30", "traditional Unix time", "", "Error: day is out of range."),
            ("U1.5x", "the Gregorian calendar", "", "Error: malformed Unix date."),
            ("nonsense", "the Gregorian calendar", "", "Error: date format unrecognised."),
        ]
        for text, to, result, message in rows:
            with self.subTest(text=text):
                self.assertEqual(self.calculate(text, to), (result, message))
        # A success after a failure clears the message; a failure empties the result.
        self.assertEqual(self.calculate("U0", "traditional Unix time"), ("U0", ""))
        self.assertEqual(self.calculate("U0x", None, press_enter=False), ("", "Error: malformed Unix date."))

    def test_a_change_of_to_converts_again_and_one_message_stands(self):
        self.calculate("U0", "the Gregorian calendar")
        self.choose("To:", "the Julian calendar")
        self.assertEqual(self.value("Result:"), "1969=12=19T00:00:00")
        self.assertIn("to=j", self.browser.url())
        # A message is of its input: typing another clears it, and the table
        # below says nothing of its own.
        field = self.enter("2000-02-30")
        self.browser.send(field, "Enter")
        self.assertEqual(self.message(), "Error: day is out of range.")
        self.browser.send(field, "Backspace")
        self.browser.type(field, "x")
        self.assertEqual(self.message(), "")
        self.assertEqual(self.browser.js("return document.getElementById('all-status').textContent"), "")
        # The input is described by its expected format, what it is read as
        # and its message; the description stands from the start.
        self.assertEqual(self.browser.js("return arguments[0].getAttribute('aria-describedby')", field),
                         "hint read-as message")
        self.open(self.browser.url().split("#")[0])
        self.assertEqual(self.value("Description"), " commonly used in 20. century")

    def test_the_fields_show_a_calendar_text_whole_at_every_width(self):
        text = "2000-01-01T12:30:00"
        try:
            for width in (320, 480, 577, 600, 660, 672, 673, 700, 780, 1024, 1920):
                with self.subTest(width=width):
                    self.browser.resize(width, 900)
                    self.calculate(text, "the Gregorian calendar")
                    for name in ("Input:", "Result:"):
                        field = self.named(name)
                        self.assertEqual(self.value(name), text)
                        fits = self.browser.js(
                            "const f = arguments[0]; return f.scrollWidth <= f.clientWidth;", field)
                        self.assertTrue(fits, f"{name} cuts the text at {width} px")
                    # Nor do the columns run out of the panel.
                    self.assertTrue(self.browser.js(
                        "const f = document.querySelector('form'); return f.scrollWidth <= f.clientWidth;"),
                        f"the form is wider than its panel at {width} px")
        finally:
            self.browser.resize(1024, 900)

    def test_every_hint_and_description_wraps_on_a_phone(self):
        try:
            for width in (320, 375):
                with self.subTest(width=width):
                    self.browser.resize(width, 900)
                    cut = self.browser.js("""
                        const list = arguments[0], cut = [];
                        for (const option of list.options) {
                          if (option.disabled || option.parentElement.tagName !== "OPTGROUP" &&
                              option.value === "") continue;
                          list.value = option.value;
                          list.dispatchEvent(new Event("change"));
                          for (const id of ["hint", "description"]) {
                            const field = document.getElementById(id);
                            if (field.scrollWidth > field.clientWidth) cut.push(id + ": " + field.textContent);
                          }
                        }
                        return cut;""", self.named("From:"))
                    self.assertEqual(cut, [], f"scrolled at {width} px")
                    self.assertTrue(self.browser.js(
                        "return document.documentElement.scrollWidth <= document.documentElement.clientWidth;"),
                        f"the page scrolls sideways at {width} px")
        finally:
            self.browser.resize(1024, 900)

    def test_the_from_list_changes_only_the_hint_and_description(self):
        self.assertEqual(self.value("Expected input format:"), " yyyy-mm-dd(Thh:mm(:ss))")
        self.choose("From:", "traditional Unix time")
        self.assertEqual(self.value("Expected input format:"), " U(-)nnnnnnnnnn")
        self.assertEqual(self.value("Description"), " seconds since 1.01.1970")
        self.assertEqual(self.calculate("[19]7340.5", "the Gregorian calendar")[0], "2270-01-31T00:00:00")

    def test_a_number_alone_is_the_count_of_a_machine_counts_from_item(self):
        # Beyond the six notations, each list groups its items under headings;
        # the page's From list ends with a pattern of one's own.
        self.assertEqual(self.browser.js(
            "return [...document.querySelectorAll('#from optgroup')].map((group) => group.label)"),
            ["Other programs", "Machine counts", "Inside identifiers", "Your own"])
        self.assertEqual(self.calculate("1766548862345", "RFC 3339 (UTC)"), ("", NUMBER_ALONE))
        self.choose("From:", "Unix time in milliseconds")
        self.assertEqual(self.calculate("1766548862345", "RFC 3339 (UTC)"), ("2025-12-24T04:01:02Z", ""))
        self.assertIn("from=ms", self.browser.url())
        # A text that names its notation is read as itself.
        self.assertEqual(self.calculate("U1766548862", "RFC 3339 (UTC)"), ("2025-12-24T04:01:02Z", ""))
        # The address keeps the count: a reload reads the number alike.
        self.calculate("1766548862345", "Windows FILETIME")
        self.open()
        self.assertEqual(self.value("Result:"), "filetime:134110224623450000")

    def test_the_table_follows_the_typing_and_the_clock(self):
        self.assertEqual(self.browser.js("return document.querySelector('table caption').textContent"),
                         "The same moment in every notation")
        unix = lambda: dict(self.table())["traditional Unix time"]
        first = unix()
        self.assertTrue(first.startswith("U"))
        time.sleep(1.2)
        self.assertNotEqual(unix(), first, "the empty input's moment ticks")
        self.pick_zone("Europe/Berlin")
        self.browser.type(self.named("Input:"), "U0")
        # Every To item, in the list's order, under the list's headings.
        to_items = self.browser.js(
            "return [...arguments[0].options].map((option) => option.text)", self.named("To:"))
        rows = self.table()
        self.assertEqual([name for name, _ in rows], to_items)
        self.assertEqual(self.browser.js(
            "return [...document.querySelectorAll('table tr.group th')].map((th) => th.textContent)"),
            ["Other programs", "Machine counts", "Inside identifiers"])
        shown = dict(rows)
        for name, text in [("Stardate", "[-36]9350.0000"), ("the Gregorian calendar", "1970-01-01T00:00:00"),
                           ("the Quadcent calendar", "1970*01*01T14:27:01"),
                           ("the Julian calendar", "1969=12=19T00:00:00"), ("traditional Unix time", "U0"),
                           ("traditional Unix time (hex)", "U0x0"), ("RFC 3339 (UTC)", "1970-01-01T00:00:00Z"),
                           ("RFC 3339 with milliseconds (UTC)", "1970-01-01T00:00:00.000Z"),
                           ("local time (Europe/Berlin)", "1970-01-01T01:00:00+01:00"),
                           ("Julian Day", "JD2440587.500000"), ("Modified Julian Day", "MJD40587.000000"),
                           ("Windows FILETIME", "filetime:116444736000000000"),
                           ("UUID version 7 (smallest)", "00000000-0000-7000-8000-000000000000")]:
            self.assertEqual(shown.get(name), text, name)
        for name in ("Copy Stardate", "Copy the Gregorian calendar"):
            self.assertTrue(self.browser.js("return arguments[0].matches('table button')", self.named(name)))

    def test_the_address_keeps_the_conversion(self):
        self.calculate("[21]00000", "the Quadcent calendar")
        self.assertIn("#", self.browser.url())
        self.open()
        self.assertEqual(self.value("Input:"), "[21]00000")
        self.assertEqual(self.browser.js("const list = arguments[0]; return list.options[list.selectedIndex].text",
                                         self.named("To:")), "the Quadcent calendar")
        self.assertEqual(self.value("Result:"), "2323*01*01T00:00:00")

    def test_a_longer_input_is_refused_not_cut(self):
        self.assertEqual(self.calculate("U" + "0" * 126 + "1", "traditional Unix time"), ("U1", ""))
        longer = "U" + "0" * 127 + "1"
        self.assertEqual(self.calculate(longer, "traditional Unix time"),
                         ("", "Enter no more than 128 characters."))
        self.assertEqual(self.value("Input:"), longer)
        # The address keeps the last input that the form took.
        time.sleep(0.5)  # past the pause after typing that writes it
        self.assertIn("in=U" + "0" * 126 + "1", self.browser.url())
        self.assertNotIn("0" * 127, self.browser.url())

    def test_a_timestamp_in_a_zone(self):
        self.pick_zone("America/New_York")
        result, _ = self.calculate("2026-12-24T04:01:02.345Z", "local time (America/New_York)")
        self.assertEqual(result, "2026-12-23T23:01:02-05:00")
        self.assertIn("zone=America%2FNew_York", self.browser.url())

    def test_the_zones_are_the_databases(self):
        # The list holds the database's current names, whatever the engine's
        # Intl calls them; an old name in the address chooses its zone.
        listed = self.zones_offered()
        for zone in ("Europe/Kyiv", "Asia/Kolkata", "UTC"):
            self.assertIn(zone, listed)
        self.assertNotIn("Asia/Calcutta", listed)
        self.open(URL + "#in=2026-06-01T06%3A30Z&to=l&zone=Asia%2FCalcutta")
        self.assertEqual(self.value("Time zone:"), "Asia/Kolkata")
        self.assertEqual(self.value("Result:"), "2026-06-01T12:00:00+05:30")
        footer = self.browser.js("return document.querySelector('footer').textContent")
        self.assertRegex(footer, r"tz database 20\d\d[a-z], leap seconds 20\d\d-\d\d-\d\d, expires 20\d\d-")

    def test_local_time_in_a_sample_of_zones_as_tessarin_convert(self):
        # The page's own engine, in this browser, against the native program
        # on the same tzdata: one zone in twenty of the list, at moments from
        # 1843 to 2424.
        convert = os.environ.get("TESSARIN_CONVERT")
        if not convert:
            self.skipTest("no tessarin-convert to compare with")
        zones = self.zones_offered()[::20]
        moments = [-4_000_000_000, -2_208_988_801, -1, 0, 972_788_400, 1_700_000_000,
                   1_774_746_000, 2_000_000_000, 4_200_000_000, 14_348_042_396]
        compared = 0
        for zone in zones:
            expected = subprocess.run([convert, "-z", zone, "-t", "l"], capture_output=True, text=True,
                                      input="".join(f"U{t}\n" for t in moments), check=True).stdout.split("\n")
            # The table's local time follows the typing.
            shown = self.browser.js(
                "const [select, input] = arguments;"
                f"select.value = {json.dumps(zone)}; select.dispatchEvent(new Event('change'));"
                "const cell = [...document.querySelectorAll('table tr:not(.group)')]"
                "  .find((row) => row.querySelector('th').textContent.startsWith('local time ('))"
                "  .querySelector('td.text');"
                f"return {json.dumps(moments)}.map((t) => {{"
                "  input.value = 'U' + t; input.dispatchEvent(new Event('input'));"
                "  return cell.textContent; });",
                self.named("Time zone:"), self.named("Input:"))
            self.assertEqual(shown, expected[:len(moments)], zone)
            compared += len(moments)
        self.assertGreater(compared, 150)

    def test_keyboard_alone(self):
        self.browser.type(self.named("Input:"), "U0")
        focused = lambda name: self.browser.js("return document.activeElement === arguments[0]", self.named(name))
        self.browser.press("Tab")
        self.assertTrue(focused("To:"))
        self.browser.press("ArrowDown")
        self.browser.press("Tab")
        self.assertTrue(focused("Result:"))
        self.browser.press("Tab")
        self.assertTrue(focused("Calculate"))
        self.browser.press("Enter")
        self.assertEqual(self.value("Result:"), "1970-01-01T00:00:00")

    def test_without_the_newest_features(self):
        # Engines differ in what they have: the page must not need
        # Uint8Array.fromBase64 nor a synchronous compile.
        with open(PAGE, encoding="utf-8") as page:
            html = page.read()
        withdraw = ("<script>delete Uint8Array.fromBase64;"
                    "WebAssembly.Module = function () { throw new RangeError('no synchronous compile'); };"
                    "</script>")
        folder = tempfile.mkdtemp(prefix="tessarin-page-")
        try:
            older = os.path.join(folder, "older.html")
            with open(older, "w", encoding="utf-8") as out:
                out.write(html.replace("<head>", "<head>" + withdraw, 1))
            self.open("file://" + older)
            self.assertEqual(self.calculate("U0", "the Gregorian calendar"), ("1970-01-01T00:00:00", ""))
        finally:
            shutil.rmtree(folder)

    def test_the_policy_lets_only_the_pages_own_script_run(self):
        policy = self.browser.js(
            "return document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        self.assertIn("default-src 'none'", policy)
        self.assertRegex(policy, r"script-src 'sha256-[A-Za-z0-9+/]+=*' 'wasm-unsafe-eval';")
        # A script put into the page after the policy does not run; the
        # page's own still does.
        with open(PAGE, encoding="utf-8") as page:
            html = page.read()
        injected = ("<script>window.injected = true;</script>"
                    "<button id=injected-button onclick='window.injected = true'>x</button>")
        folder = tempfile.mkdtemp(prefix="tessarin-page-")
        try:
            tampered = os.path.join(folder, "tampered.html")
            with open(tampered, "w", encoding="utf-8") as out:
                out.write(html.replace("</main>", injected + "</main>", 1))
            self.open("file://" + tampered)
            self.assertEqual(self.calculate("U0", "the Gregorian calendar"), ("1970-01-01T00:00:00", ""))
            # The browser's word of what it blocks is this test's doing.
            Page.blocked_on_purpose = True
            self.browser.js("document.getElementById('injected-button').click()")
            self.assertIsNone(self.browser.js("return window.injected ?? null"))
        finally:
            shutil.rmtree(folder)

    def test_the_timestamps_in_a_text_are_converted_in_place(self):
        self.choose("To:", "RFC 3339 (UTC)")
        log = ("2026-12-24T05:01:02+01:00 vm hello 1.2.3\n"
               "127.0.0.1 - - [24/Dec/2026:05:01:02 +0100] \"GET / HTTP/1.1\" 200 612")
        # As a paste puts it there: the whole text at once, then one input event.
        self.browser.js("const field = document.getElementById('scan-input');"
                        f"field.value = {json.dumps(log)};"
                        "field.dispatchEvent(new Event('input', {bubbles: true}))")
        self.wait_until("return document.getElementById('scan-output').textContent.length > 0")
        shown = self.browser.js("return document.getElementById('scan-output').textContent")
        self.assertEqual(shown, "2026-12-24T04:01:02Z vm hello 1.2.3\n"
                                "127.0.0.1 - - [2026-12-24T04:01:02Z] \"GET / HTTP/1.1\" 200 612")
        marks = self.browser.js("return [...document.querySelectorAll('#scan-output mark')]"
                                ".map((m) => [m.textContent, m.dataset.original, m.tabIndex])")
        self.assertEqual(marks, [["2026-12-24T04:01:02Z", "2026-12-24T05:01:02+01:00", 0],
                                 ["2026-12-24T04:01:02Z", "24/Dec/2026:05:01:02 +0100", 0]])
        # Another notation and zone convert the text again.
        self.choose("To:", "traditional Unix time")
        self.wait_until("return document.getElementById('scan-output').textContent"
                        ".startsWith('U1798084862 vm')")

    def test_the_span_between_two_moments_and_the_time_left(self):
        self.pick_zone("Europe/Berlin")
        self.enter("2026-01-01T00:00[Europe/Berlin]")
        between = self.named("Between the input and:")
        self.browser.type(between, "2026-12-24T00:00[Europe/Berlin]")
        self.wait_until("return document.getElementById('between-span').textContent"
                        " === 'P357D, P11M23D in Europe/Berlin'")
        # A second moment in the past: no time left to count down.
        self.assertEqual(self.browser.js("return document.getElementById('between-countdown').textContent"), "")
        # One ahead, three hours and a half minute from now: the time left, in
        # whole seconds, ticking down.
        self.browser.js("const field = document.getElementById('between-input');"
                        "const at = Math.floor(Date.now() / 1000) * 1000 + 3 * 3600000 + 30000;"
                        "field.value = new Date(at).toISOString();"
                        "field.dispatchEvent(new Event('input', {bubbles: true}))")
        left = "document.getElementById('between-countdown').textContent"
        self.wait_until(f"return /^PT3H(?:[0-9]+S)? from now$/.test({left})")
        first = self.browser.js(f"return {left}")
        self.wait_until(f"return {left} !== {json.dumps(first)} && /^PT(?:3H|2H59M)(?:[0-9]+S)? from now$/.test({left})",
                        seconds=5)
        # Kept in the address once the typing pauses.
        self.wait_until("return location.hash.includes('between=')")
        # A moment that is none: the engine's message in the span's place.
        self.browser.clear(between)
        self.browser.type(between, "nonsense")
        self.wait_until("return document.getElementById('between-span').textContent"
                        " === 'Error: date format unrecognised.'")

    def test_a_world_clock_of_the_zones_added(self):
        self.enter("2026-12-24T04:01:02Z")
        add = self.named("Add a zone:")
        for typed in ("tokyo", "Europe/Berlin", "New York", "Tokyo"):
            self.browser.type(add, typed)
            self.browser.send(add, "Enter")
        rows = ("return [...document.querySelectorAll('#clock-rows tr')]"
                ".map((row) => [row.querySelector('th').textContent, row.querySelector('td.text').textContent])")
        self.wait_until(f"return ({rows[7:]}).length === 3")
        self.assertEqual(self.browser.js(rows), [["Asia/Tokyo", "2026-12-24T13:01:02+09:00"],
                                                 ["Europe/Berlin", "2026-12-24T05:01:02+01:00"],
                                                 ["America/New_York", "2026-12-23T23:01:02-05:00"]])
        # A name of no zone: the engine's message, no row.
        self.browser.type(add, "Mars/Olympus")
        self.browser.send(add, "Enter")
        self.wait_until("return document.getElementById('clock-message').textContent === 'Error: unknown time zone.'")
        # Kept in the address, and a row removed by its button.
        self.wait_until("return decodeURIComponent(location.hash).includes('clock=Asia/Tokyo,Europe/Berlin,America/New_York')")
        self.browser.click(self.named("Remove Europe/Berlin"))
        self.wait_until(f"return ({rows[7:]}).length === 2")
        self.open(self.browser.js("return location.href"))
        self.assertEqual(self.browser.js(rows), [["Asia/Tokyo", "2026-12-24T13:01:02+09:00"],
                                                 ["America/New_York", "2026-12-23T23:01:02-05:00"]])

    def test_a_pattern_of_ones_own_in_the_from_list(self):
        self.browser.select(self.named("From:"), "A pattern of your own (strptime)")
        pattern = self.named("Pattern:")
        self.browser.type(pattern, "%m/%d/%Y %I:%M:%S %p")
        self.assertEqual(self.calculate("12/24/2026 4:01:02 AM", to="RFC 3339 (UTC)"), ("2026-12-24T04:01:02Z", ""))
        self.assertEqual(self.calculate("13/24/2026 4:01:02 AM")[1],
                         "Error: the text does not fit the pattern at %m: a month, 1 to 12.")
        # The pattern is kept in the address with the input.
        self.calculate("12/24/2026 4:01:02 PM")
        self.wait_until("return location.hash.includes('format=')")
        self.open(self.browser.js("return location.href"))
        self.assertEqual(self.value("Pattern:"), "%m/%d/%Y %I:%M:%S %p")
        self.assertEqual(self.value("Result:"), "2026-12-24T16:01:02Z")

    def test_one_state_at_a_time(self):
        # The message of a number alone goes once From says what it counts:
        # the choice converts again.
        self.assertEqual(self.calculate("1766548862345", "RFC 3339 (UTC)"), ("", NUMBER_ALONE))
        field = self.named("Input:")
        self.assertEqual(self.browser.js("return arguments[0].getAttribute('aria-invalid')", field), "true")
        self.choose("From:", "Unix time in milliseconds")
        self.assertEqual((self.value("Result:"), self.message()), ("2025-12-24T04:01:02Z", ""))
        self.assertIsNone(self.browser.js("return arguments[0].getAttribute('aria-invalid')", field))
        # A text edited without Enter: no result of the text before, and the
        # result field says what gives one.
        self.browser.type(field, "6")
        self.assertEqual(self.value("Result:"), "")
        self.assertEqual(self.browser.js("return arguments[0].placeholder", self.named("Result:")),
                         "Press Enter to calculate")
        self.assertEqual(dict(self.table())["RFC 3339 (UTC)"], "2529-10-18T16:10:23Z")
        # A notation that cannot hold the moment says so in its row alone.
        self.assertTrue(dict(self.table())["MongoDB ObjectId (smallest)"].startswith("Error: "))
        # A text that is read as none: the table says why, and nothing
        # else speaks until Enter.
        self.browser.type(field, "x")
        self.assertEqual(dict(self.table())["RFC 3339 (UTC)"], "")
        self.assertEqual(self.browser.js("return document.getElementById('all-reason').textContent"),
                         "Error: date format unrecognised.")
        self.assertEqual((self.value("Result:"), self.message()), ("", ""))
        self.browser.send(field, "Enter")
        self.assertEqual((self.value("Result:"), self.message()), ("", "Error: date format unrecognised."))
        self.assertEqual(self.browser.js("return arguments[0].placeholder", self.named("Result:")), "")

    def test_the_message_stands_by_the_labelled_input(self):
        field = self.named("Input:")
        self.assertEqual(self.browser.js(
            "return document.querySelector('label[for=input]').textContent"), "Input:")
        self.calculate("2000-02-30", "traditional Unix time")
        # Just under the input, above the next control, in the input's column.
        place = self.browser.js(
            "const input = arguments[0].getBoundingClientRect();"
            "const message = document.getElementById('message').getBoundingClientRect();"
            "const to = document.getElementById('to').getBoundingClientRect();"
            "return [message.top - input.bottom, to.top - message.bottom, message.left - input.left];", field)
        self.assertTrue(0 <= place[0] < 40 and place[1] >= 0 and abs(place[2]) < 2, place)
        self.assertEqual(self.browser.js("return arguments[0].getAttribute('aria-invalid')", field), "true")

    def test_the_zone_is_found_by_any_part_of_its_name(self):
        self.calculate("2026-12-24T04:01:02Z", "local time (%s)" % self.value("Time zone:"))
        self.pick_zone("Tokyo")
        self.assertEqual(self.value("Time zone:"), "Asia/Tokyo")
        self.assertEqual(self.value("Result:"), "2026-12-24T13:01:02+09:00")
        self.assertIn("zone=Asia%2FTokyo", self.browser.url())
        self.pick_zone("new york")
        self.assertEqual(self.value("Time zone:"), "America/New_York")
        # A text that names no one zone: the engine's message, and the zone
        # as it was.
        self.pick_zone("Atlantis")
        self.assertEqual(self.browser.js("return document.getElementById('zone-message').textContent"),
                         "Error: unknown time zone.")
        self.assertEqual(self.browser.js("return arguments[0].getAttribute('aria-invalid')",
                                         self.named("Time zone:")), "true")
        self.assertEqual(self.value("Result:"), "2026-12-23T23:01:02-05:00")
        self.pick_zone("Asia/Kolkata")
        self.assertEqual(self.browser.js("return document.getElementById('zone-message').textContent"), "")

    def test_what_the_input_is_read_as(self):
        read_as = "return document.getElementById('read-as').textContent"
        for text, expected in [("01JFYV09G00000000000000000", "Read as: ULID"),
                               ("0193f5d0-0000-7000-8000-000000000000", "Read as: UUID (versions 7, 1 and 6)"),
                               ("2026-12-24T04:01:02+01:00", "Read as: RFC 3339 / ISO 8601"),
                               ("U0x10", "Read as: traditional Unix time (hex)"), ("now + 90d", ""),
                               ("nonsense", "")]:
            with self.subTest(text=text):
                self.enter(text)
                self.assertEqual(self.browser.js(read_as), expected)
        self.choose("From:", "Unix time in milliseconds")
        self.enter("1766548862345")
        self.assertEqual(self.browser.js(read_as), "Read as: Unix time in milliseconds")

    def test_zz_no_other_request_and_no_error(self):
        # Runs last: the driver's log then holds everything the other tests did.
        self.calculate("U0", "the Gregorian calendar")
        # In every engine: the page loaded nothing after itself.
        self.assertEqual(self.browser.js("return performance.getEntriesByType('resource').map((e) => e.name)"), [])
        requests, errors = self.browser.log()
        if requests is not None:
            # data: is the page's own inlined icon; chrome: and about: the
            # browser's own pages before the first navigation.
            pages = {url.split("#")[0] for url in requests
                     if not url.startswith(("data:", "chrome:", "chrome-untrusted:", "about:"))}
            self.assertEqual(pages - Page.opened, set(), "requests beyond the page")
        if errors is not None:
            if Page.blocked_on_purpose:
                errors = [error for error in errors
                          if not any(word in error for word in ("Content-Security-Policy",
                                                                "Content Security Policy"))]
            self.assertEqual(errors, [])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print(f"{result.testsRun - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)
