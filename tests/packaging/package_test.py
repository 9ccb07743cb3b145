#!/usr/bin/env python3
"""The Debian package and what it installs, checked as a user's system would:
cpack makes the .deb, dpkg -x unpacks it into a scratch root, and from there
the programs run, the desktop entry and the metainfo pass their validators,
the icons are where the icon theme looks, and the man page renders and
matches um2400-cli --help.

usage: package_test.py BUILD_DIR CASE   (CASE: deb, desktop, man)
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

BUILD = None
APP_ID = "com.orvanta.um2400"


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        out = os.path.join(cls.tmp.name, "out")
        # Unpacked at once: no need to spend time compressing it.
        made = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                    "-B", out, "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none"])
        if made.returncode != 0:
            raise AssertionError("cpack failed:\n" + made.stdout + made.stderr)
        debs = glob.glob(os.path.join(out, "*.deb"))
        if len(debs) != 1:
            raise AssertionError("cpack made %r" % debs)
        cls.deb = debs[0]
        cls.root = os.path.join(cls.tmp.name, "root")
        unpacked = run(["dpkg", "-x", cls.deb, cls.root])
        if unpacked.returncode != 0:
            raise AssertionError("dpkg -x failed: " + unpacked.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, relative):
        return os.path.join(self.root, relative)

    def man_page(self, name):
        page = self.path("usr/share/man/man1/%s.1" % name)
        return page + ".gz" if os.path.exists(page + ".gz") else page

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_dependencies(self):
        self.assertEqual(self.field("Package"), "um2400")
        depends = self.field("Depends")
        # Found from the programs' libraries...
        for library in ("libc6", "libstdc++6", "libblkid1", "libqt6widgets6", "libqt6gui6",
                        "libqt6core6"):
            self.assertRegex(depends, r"(^|, )%s( |,|$)" % re.escape(library), depends)
        # ...and what they load or run without linking it.
        for package in ("qt6-qpa-plugins", "mtools"):
            self.assertIn(package, depends)
        recommends = self.field("Recommends")
        self.assertIn("qt6-wayland", recommends)
        self.assertIn("udisks2", recommends)

    def test_programs_run_from_the_scratch_root(self):
        cli = self.path("usr/bin/um2400-cli")
        version = run([cli, "--version"])
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertRegex(version.stdout, r"^um2400-cli \d+\.\d+\n$")
        drives = run([cli, "drives"])
        self.assertEqual(drives.returncode, 0, drives.stderr)
        # With a card image attached, the list shows it.
        image = os.path.join(self.tmp.name, "card.img")
        subprocess.run(["truncate", "-s", "40M", image], check=True)
        subprocess.run(["mkfs.fat", "-F", "32", "-n", "PKG", image], check=True,
                       capture_output=True)
        listed = run([cli, "--card", image, "drives"])
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("Z:\\ PKG FAT32\n", listed.stdout)
        gui = run(["env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                   self.path("usr/bin/um2400"), "--version"])
        self.assertEqual(gui.returncode, 0, gui.stderr)
        self.assertRegex(gui.stdout, r"^um2400 \d+\.\d+\n$")

    def test_desktop_entry_metainfo_and_icons(self):
        desktop = self.path("usr/share/applications/%s.desktop" % APP_ID)
        checked = run(["desktop-file-validate", desktop])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertEqual(checked.stdout.strip(), "", "no warnings or hints")
        metainfo = self.path("usr/share/metainfo/%s.metainfo.xml" % APP_ID)
        checked = run(["appstreamcli", "validate", "--no-net", metainfo])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        icons = self.path("usr/share/icons/hicolor")
        self.assertTrue(os.path.isfile(os.path.join(icons, "scalable/apps/%s.svg" % APP_ID)))
        for size in (16, 24, 32, 48, 64, 128, 256):
            png = os.path.join(icons, "%dx%d/apps/%s.png" % (size, size, APP_ID))
            described = run(["file", "-b", png]).stdout
            self.assertIn("PNG image data, %d x %d" % (size, size), described)

    def test_man_page_renders_and_matches_the_help(self):
        page = self.man_page("um2400-cli")
        env = dict(os.environ, MANWIDTH="1000", LC_ALL="C", MAN_KEEP_FORMATTING="")
        shown = run(["man", "-l", page], env=env)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        text = " ".join(shown.stdout.split())
        self.assertIn("um2400-cli - the UM2400 Utility's commands on the command line", text)
        self.assertEqual(run(["man", "-l", self.man_page("um2400")],
                             env=env).returncode, 0)

        # Every command and option that --help lists, with its words.
        help_text = run([self.path("usr/bin/um2400-cli"), "--help"]).stdout
        entries = []
        for line in help_text.splitlines():
            if re.match(r"^ {2}\S", line):
                # A long command's words may begin on the next line.
                name, *words = re.split(r" {2,}", line.strip(), maxsplit=1)
                entries.append([name, words[0] if words else ""])
            elif re.match(r"^ {5,}\S", line) and entries:
                entries[-1][1] += " " + line.strip()
        self.assertGreaterEqual(len(entries), 14, help_text)
        for name, words in entries:
            self.assertIn(" ".join(name.split()), text, name)
            self.assertIn(" ".join(words.split()), text, name)
        usage = help_text.splitlines()[0].replace("usage: ", "")
        self.assertIn(usage, text)


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()
