#!/usr/bin/python3
"""The page in a real browser: Debian's Chromium, headless, through
WebDriver. Every control is found by its accessible name, as a screen reader
announces it. The page is opened from disk and must ask for nothing else and
log no error. Usage: page_test.py TESSARIN_HTML"""
import os
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

PAGE = os.path.abspath(sys.argv.pop(1))
URL = "file://" + PAGE


def start_browser():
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
    return webdriver.Chrome(service=service, options=options)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def setUp(self):
        self.open(URL)

    def open(self, url):
        self.browser.get(url)
        WebDriverWait(self.browser, 10).until(
            lambda b: b.execute_script("return document.documentElement.dataset.ready") == "true")

    def named(self, name):
        """The one control whose accessible name is name."""
        found = [e for e in self.browser.find_elements(By.CSS_SELECTOR, "input, select, button, output, [role]")
                 if e.accessible_name == name]
        self.assertEqual(len(found), 1, f"controls named {name!r}: {len(found)}")
        return found[0]

    def calculate(self, text, to=None, press_enter=True):
        field = self.named("Input")
        field.clear()
        field.send_keys(text)
        if to is not None:
            Select(self.named("To:")).select_by_visible_text(to)
        if press_enter:
            field.send_keys(Keys.ENTER)
        else:
            self.named("Calculate").click()
        return self.named("Result").get_attribute("value"), self.named("Result").find_element(
            By.XPATH, "//*[@role='alert']").text

    def test_conversions_of_every_notation_and_bad_inputs(self):
        rows = [
            ("U0", "the Gregorian calendar", "1970-01-01T00:00:00", ""),
            ("[19]7340.5", "the Julian calendar", "2270=01=16T00:00:00", ""),
            ("2000-01-01T12:30", "traditional Unix time (hex)", "U0x386df348", ""),
            ("1999=12=19", "Stardate", "[-30]4135.0000", ""),
            ("2000*01*01", "the Gregorian calendar", "1999-12-31T16:08:24", ""),
            ("U0x10", "traditional Unix time", "U16", ""),
            ("2000-02-30", "traditional Unix time", "", "Error: day is out of range."),
            ("U1.5", "the Gregorian calendar", "", "Error: malformed Unix date."),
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
        Select(self.named("To:")).select_by_visible_text("the Julian calendar")
        self.assertEqual(self.named("Result").get_attribute("value"), "1969=12=19T00:00:00")
        self.assertIn("to=j", self.browser.current_url)
        # A message is of its input: typing another clears it, and the table
        # below says nothing of its own.
        self.calculate("2000-02-30")
        self.named("Input").send_keys(Keys.BACKSPACE, "x")
        alert = self.browser.find_element(By.XPATH, "//*[@role='alert']")
        self.assertEqual(alert.text, "")
        self.assertEqual(self.browser.find_element(By.ID, "all-status").text, "")
        # The input is described by its expected format; the description
        # stands from the start.
        self.assertEqual(self.named("Input").get_attribute("aria-describedby"), "hint")
        self.browser.get(self.browser.current_url.split("#")[0])
        WebDriverWait(self.browser, 10).until(
            lambda b: b.execute_script("return document.documentElement.dataset.ready") == "true")
        self.assertEqual(self.named("Description").get_attribute("value"), " commonly used in 20. century")

    def test_the_fields_show_a_calendar_text_whole_at_every_width(self):
        text = "2000-01-01T12:30:00"
        try:
            for width in (320, 480, 577, 600, 700, 780, 1024, 1920):
                with self.subTest(width=width):
                    self.browser.set_window_size(width, 900)
                    self.calculate(text, "the Gregorian calendar")
                    for name in ("Input", "Result"):
                        field = self.named(name)
                        self.assertEqual(field.get_attribute("value"), text)
                        fits = self.browser.execute_script(
                            "const f = arguments[0]; return f.scrollWidth <= f.clientWidth;", field)
                        self.assertTrue(fits, f"{name} cuts the text at {width} px")
        finally:
            self.browser.set_window_size(1024, 900)

    def test_the_from_list_changes_only_the_hint_and_description(self):
        self.assertEqual(self.named("Expected input format:").text.strip(), "yyyy-mm-dd(Thh:mm(:ss))")
        Select(self.named("From:")).select_by_visible_text("traditional Unix time")
        self.assertEqual(self.named("Expected input format:").get_attribute("value"), " U(-)nnnnnnnnnn")
        self.assertEqual(self.named("Description").get_attribute("value"), " seconds since 1.01.1970")
        self.assertEqual(self.calculate("[19]7340.5", "the Gregorian calendar")[0], "2270-01-31T00:00:00")

    def test_the_table_follows_the_typing_and_the_clock(self):
        table = self.browser.find_element(By.TAG_NAME, "table")
        self.assertEqual(table.find_element(By.TAG_NAME, "caption").text,
                         "The same moment in every notation")
        cells = lambda: [c.text for c in table.find_elements(By.CSS_SELECTOR, "td.text")]
        first = cells()
        self.assertEqual(len(first), 9)
        self.assertTrue(first[4].startswith("U"))
        time.sleep(1.2)
        self.assertNotEqual(cells()[4], first[4], "the empty input's moment ticks")
        Select(self.named("Time zone:")).select_by_visible_text("Europe/Berlin")
        self.named("Input").send_keys("U0")
        self.assertEqual(cells(), ["[-36]9350.0000", "1970-01-01T00:00:00", "1970*01*01T14:27:01",
                                   "1969=12=19T00:00:00", "U0", "U0x0", "1970-01-01T00:00:00Z",
                                   "1970-01-01T01:00:00+01:00", "JD2440587.500000"])
        copies = [b for b in table.find_elements(By.TAG_NAME, "button")]
        self.assertEqual([b.accessible_name for b in copies][:2], ["Copy Stardate", "Copy the Gregorian calendar"])

    def test_the_address_keeps_the_conversion(self):
        self.calculate("[21]00000", "the Quadcent calendar")
        self.assertIn("#", self.browser.current_url)
        self.browser.refresh()
        WebDriverWait(self.browser, 10).until(
            lambda b: b.execute_script("return document.documentElement.dataset.ready") == "true")
        self.assertEqual(self.named("Input").get_attribute("value"), "[21]00000")
        self.assertEqual(Select(self.named("To:")).first_selected_option.text, "the Quadcent calendar")
        self.assertEqual(self.named("Result").get_attribute("value"), "2323*01*01T00:00:00")

    def test_the_input_takes_64_characters(self):
        field = self.named("Input")
        field.send_keys("U" + "0" * 68)
        self.assertEqual(field.get_attribute("value"), "U" + "0" * 63)

    def test_a_timestamp_in_a_zone(self):
        Select(self.named("Time zone:")).select_by_visible_text("America/New_York")
        result, _ = self.calculate("2026-12-24T04:01:02.345Z", "local time (America/New_York)")
        self.assertEqual(result, "2026-12-23T23:01:02-05:00")
        self.assertIn("zone=America%2FNew_York", self.browser.current_url)

    def test_keyboard_alone(self):
        self.named("Input").send_keys("U0")
        active = lambda: self.browser.switch_to.active_element.accessible_name
        chain = webdriver.ActionChains(self.browser)
        chain.send_keys(Keys.TAB).perform()
        self.assertEqual(active(), "To:")
        chain.send_keys(Keys.ARROW_DOWN).perform()
        chain.send_keys(Keys.TAB).perform()
        self.assertEqual(active(), "Result")
        chain.send_keys(Keys.TAB).perform()
        self.assertEqual(active(), "Calculate")
        chain.send_keys(Keys.ENTER).perform()
        self.assertEqual(self.named("Result").get_attribute("value"), "1970-01-01T00:00:00")

    def test_zz_no_other_request_and_no_error(self):
        # Runs last: the log then holds everything the other tests did.
        self.calculate("U0", "the Gregorian calendar")
        requests = set()
        import json
        for entry in self.browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                # data: is the page's own inlined icon; chrome: the browser's
                # own pages before the first navigation.
                if not url.startswith(("data:", "chrome:", "chrome-untrusted:", "about:")):
                    requests.add(url.split("#")[0])
        self.assertEqual(requests, {URL})
        errors = [e for e in self.browser.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print(f"{result.testsRun - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)
