#!/usr/bin/env python3
"""tools/check-packages on files of its own making: a project whose script
names system scripts (a browser's wrapper that calls xdg-open, which calls
gio) by path and by name on PATH, and dpkg's states of a package."""

import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-packages")


def load_tool():
    loader = importlib.machinery.SourceFileLoader("check_packages", TOOL)
    spec = importlib.util.spec_from_loader("check_packages", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def write(path, text, executable=True):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    if executable:
        os.chmod(path, 0o755)


class SystemScripts(unittest.TestCase):
    def setUp(self):
        self.tool = load_tool()
        self.work = tempfile.TemporaryDirectory()
        top = os.path.realpath(self.work.name)
        self.source, self.build = os.path.join(top, "source"), os.path.join(top, "source", "build")
        self.system = os.path.join(top, "bin")
        os.makedirs(self.build)
        # A desktop's wrappers: each a shell script that runs the next.
        write(os.path.join(self.system, "browser"), '#!/bin/sh\nexec xdg-open "$@"\n')
        write(os.path.join(self.system, "xdg-open"), "#!/bin/sh\ngio open \"$1\"\nmimeopen -n\n")
        write(os.path.join(self.system, "gio"), "#!/bin/sh\n")
        write(os.path.join(self.system, "mimeopen"), "#!/bin/sh\n")
        self.tool.SOURCE = self.source
        self.path = os.environ["PATH"]
        os.environ["PATH"] = self.system + os.pathsep + self.path

    def tearDown(self):
        os.environ["PATH"] = self.path
        self.work.cleanup()

    def found(self, script_name, text):
        script = os.path.join(self.source, "tests", script_name)
        write(script, text)
        programs = self.tool.Programs(self.build)
        programs.add(script, "the test page")
        return programs

    def test_a_system_script_named_by_its_path_is_a_program_not_read(self):
        programs = self.found("page_test.py", "#!/usr/bin/env python3\nimport subprocess\n"
                              f'subprocess.run(["{self.system}/browser", "page.html"])\n'
                              f'BROWSER = "{self.system}/browser"\n')
        self.assertEqual(set(programs.found), {os.path.join(self.system, "browser")})
        self.assertEqual(programs.scripts, {os.path.join(self.source, "tests", "page_test.py")})

    def test_a_system_script_called_by_name_is_a_program_not_read(self):
        programs = self.found("open.sh", "#!/bin/sh\nbrowser page.html\nxdg-open page.html\n")
        self.assertEqual(set(programs.found), {os.path.join(self.system, "browser"),
                                               os.path.join(self.system, "xdg-open")})

    def test_the_projects_own_scripts_are_read_in_turn(self):
        write(os.path.join(self.source, "tests", "helper.sh"), "#!/bin/sh\nbrowser \"$1\"\n")
        programs = self.found("run.sh", "#!/bin/sh\nsh \"$here/helper.sh\" page.html\n")
        self.assertIn(os.path.join(self.source, "tests", "helper.sh"), programs.scripts)
        self.assertIn(os.path.join(self.system, "browser"), programs.found)
        self.assertNotIn(os.path.join(self.system, "gio"), programs.found)


class DpkgStates(unittest.TestCase):
    def test_a_package_with_triggers_pending_is_installed(self):
        tool = load_tool()
        for status, installed in [("install ok installed", True),
                                  ("install ok triggers-pending", True),
                                  ("install ok triggers-awaited", True),
                                  ("install ok unpacked", False),
                                  ("install ok half-configured", False),
                                  ("deinstall ok config-files", False),
                                  ("install ok not-installed", False)]:
            with self.subTest(status=status):
                self.assertEqual(tool.is_installed(status), installed)


if __name__ == "__main__":
    unittest.main(verbosity=2)
