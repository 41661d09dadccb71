#!/usr/bin/env python3
"""The format check names the sources that differ from .clang-format, and --fix mends them."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check_format.py")
STYLE = os.path.join(HERE, "..", "..", ".clang-format")


def run_check(root, *flags):
    result = subprocess.run([sys.executable, CHECK, *flags, root], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


class FormatCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        shutil.copy(STYLE, os.path.join(self.root, ".clang-format"))

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)

    def test_a_file_out_of_layout_is_named_and_fix_mends_it(self):
        self.write("core/Good.h", "#pragma once\nint Twice(int x) { return 2 * x; }\n")
        self.write("core/Bad.cpp", "int  Half(int x){\nreturn x/2;}\n")
        self.write("build/test/Generated.cpp", "int  ignored (){return 0;}\n")
        self.write("notes/readme.txt", "int  not_a_source ;\n")
        code, output = run_check(self.root)
        self.assertEqual(code, 1, output)
        self.assertIn("core/Bad.cpp:", output)
        self.assertNotIn("Good.h", output)
        self.assertNotIn("Generated.cpp", output)
        self.assertIn("1 of 2 files", output)

        code, output = run_check(self.root, "--fix")
        self.assertEqual(code, 0, output)
        code, output = run_check(self.root)
        self.assertEqual(code, 0, output)
        with open(os.path.join(self.root, "core/Bad.cpp"), encoding="utf-8") as fixed:
            self.assertEqual(fixed.read(), "int Half(int x) { return x / 2; }\n")

    def test_a_hand_laid_table_between_off_and_on_is_kept(self):
        table = "// clang-format off\nint table[] = {1,   2,\n               30,  40};\n// clang-format on\n"
        self.write("tests/Table.cpp", table)
        code, output = run_check(self.root)
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main()
