#!/usr/bin/env python3
"""soranix-batch end to end, each test on a copy of the program with a work database of its own:
UTF-8 files (with and without a byte order mark) converted with every other byte unchanged,
UTF-16 and binary files refused, and one run at a time on one work database.

The expected files are written here by hand (and encoded by Python), not by the converter.

    batch_test.py SORANIX_BATCH
"""

import fcntl
import grp
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

BATCH = ""

HEADER = "コード,名前,住所1,住所2\r\n"
OLD, NEW = "静岡県浜名郡新居町", "静岡県湖西市新居町"
# A merger list of its own, so that the expected files do not follow the shipped one.
MERGER_LIST = "CV_DATA,2024/01/01\n静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23\n以上,,\n"


class Installation:
    """A copy of soranix-batch with database.ini, the merger list and an empty work database."""

    def __init__(self, server=False):
        bin_dir = os.path.dirname(os.path.abspath(BATCH))
        self.folder = tempfile.mkdtemp(prefix="soranix-batch-")
        data = os.path.join(self.folder, "data")
        os.mkdir(data)
        shutil.copy2(BATCH, self.folder)
        # The embedded engine by default; the server's settings (scripts/firebird.sh server-settings) on request.
        shutil.copy2(os.path.join(bin_dir, "database-server.ini" if server else "database.ini"),
                     os.path.join(self.folder, "database.ini"))
        listing = os.path.join(self.folder, "cv_data.txt")
        with open(listing, "w", encoding="utf-8") as out:
            out.write(MERGER_LIST)
        subprocess.run([os.path.join(bin_dir, "cvdata"), "pack", "--utf8", listing, os.path.join(data, "CV_data.dat")],
                       check=True, capture_output=True)
        shutil.copy2(os.path.join(bin_dir, "data", "DAT.FDB"), data)
        # The server's user must reach the database through the group firebird.
        try:
            gid = grp.getgrnam("firebird").gr_gid
            for path in (self.folder, data, os.path.join(data, "DAT.FDB")):
                os.chown(path, -1, gid)
        except (KeyError, PermissionError):
            pass
        os.chmod(self.folder, 0o777)
        os.chmod(data, 0o777)
        os.chmod(os.path.join(data, "DAT.FDB"), 0o666)
        self.program = os.path.join(self.folder, os.path.basename(BATCH))
        self.database = os.path.join(data, "DAT.FDB")

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def command(self, source, output, *extra):
        return [self.program, "--source", source, "--header", "--name-column", "1", "--address1-column", "2",
                "--address2-column", "3", "--from", "2003-04-01", "--output", os.path.join(self.folder, output), *extra]

    def run(self, source, output, *extra):
        return subprocess.run(self.command(source, output, *extra), capture_output=True, timeout=300)

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class BatchTest(unittest.TestCase):
    def setUp(self):
        self.install = Installation()
        self.addCleanup(self.install.remove)

    def assertRan(self, result):
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))

    def test_utf8_files_convert_with_every_other_byte_unchanged(self):
        # Quoted fields with a delimiter inside, spaces around, LF and CR LF ends, a name and an
        # address part that Shift-JIS cannot hold (𠮷), characters that Shift-JIS reads alike (−, 〜).
        body = (f'1,"𠮷田, 太郎", {OLD} ,新居1−2〜3\n'
                f'2,髙橋,"{OLD}",𠮷1\r\n'
                f'3,山田,東京都港区芝公園,1\n')
        expected = (f'1,"𠮷田, 太郎", {NEW} ,新居1−2〜3\r\n'
                    f'2,髙橋,"{OLD}",𠮷1\r\n'
                    f'3,山田,東京都港区芝公園,1\r\n')
        for bom in (b"", b"\xef\xbb\xbf"):
            for encoding in ("auto", "utf8"):
                with self.subTest(bom=bool(bom), encoding=encoding):
                    source = self.install.write("utf8.csv", bom + (HEADER + body).encode("utf-8"))
                    result = self.install.run(source, "out.csv", "--encoding", encoding, "--report",
                                              os.path.join(self.install.folder, "report.csv"))
                    self.assertRan(result)
                    self.assertEqual(self.install.read("out.csv"), bom + (HEADER + expected).encode("utf-8"))
                    # Line 2 holds 𠮷 in its address: listed, marked, left as it was.
                    report = self.install.read("report.csv").decode("cp932").splitlines()
                    self.assertEqual(len(report), 3, report)
                    self.assertTrue(report[2].startswith("×,2,"), report)

    def test_shift_jis_stays_the_default_and_can_be_forced(self):
        body = f"1,山田,{OLD},新居1234\n"
        source = self.install.write("sjis.csv", (HEADER + body).encode("cp932"))
        for extra in ((), ("--encoding", "sjis")):
            with self.subTest(extra=extra):
                self.assertRan(self.install.run(source, "out.csv", *extra))
                self.assertEqual(self.install.read("out.csv"), (HEADER + f"1,山田,{NEW},新居1234\r\n").encode("cp932"))

    def test_utf16_and_binary_files_are_refused_before_loading(self):
        cases = {
            "UTF-16": (HEADER + f"1,山田,{OLD},1\r\n").encode("utf-16"),
            "バイナリ": b"PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00" + b"\x00" * 64,
        }
        for found, data in cases.items():
            for encoding in ("auto", "sjis"):
                with self.subTest(found=found, encoding=encoding):
                    source = self.install.write("refused.csv", data)
                    result = self.install.run(source, "refused-out.csv", "--encoding", encoding)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(found, result.stderr.decode("utf-8"))
                    self.assertNotIn("■データ解析完了", result.stderr.decode("utf-8"))
                    self.assertFalse(os.path.exists(os.path.join(self.install.folder, "refused-out.csv")))

    def test_the_log_shows_each_step_on_a_line_of_its_own(self):
        # Standard error is no terminal here: a progress line is a line of its own, with its bar.
        # With the postal data the new address is checked, and found.
        bin_dir = os.path.dirname(os.path.abspath(BATCH))
        shutil.copy2(os.path.join(bin_dir, "data", "postal_areas.txt"), os.path.join(self.install.folder, "data"))
        body = f"1,山田,{OLD},新居1234\n2,佐藤,東京都港区芝公園,1\n"
        source = self.install.write("log.csv", (HEADER + body).encode("cp932"))
        result = self.install.run(source, "out.csv")
        self.assertRan(result)
        self.assertEqual(result.stderr.decode("utf-8").splitlines(), [
            "□データベースに接続中...",
            "■データベース接続完了",
            "□対象データの読み込み...",
            "□対象データの読み込み... 2 件",
            "■データの読み込み完了",
            "■コンバートの準備が完了しました。",
            "□変換データ読み込み中...",
            "■変換データ読み込み完了",
            "□データ解析を開始します...",
            "□検索中...",
            "[##########                    ] 33% ｜検索中...  ( 1 / 3 ) 静岡県 - 浜名郡新居町",
            "■データ解析完了",
            "□データベース切断...",
            "■データベース切断完了",
            "1 件",
            "□複製ファイルの作成中...",
            "■複製ファイルの作成完了",
            "□データの更新処理中...",
            "■データの更新処理完了",
            f"soranix-batch: written: {os.path.join(self.install.folder, 'out.csv')}",
            "□終了処理を行っています...",
            "■終了処理が完了しました",
        ])

    def test_ctrl_c_during_the_load_stops_the_run_cleanly_and_writes_nothing(self):
        # The interrupt is the program's: the run stops at its next line and closes its
        # connection itself, in either engine mode.
        lines = "".join(f"{i},甲{i},{OLD},{i}\n" for i in range(300000))
        for server in (False, True):
            with self.subTest(server=server):
                install = Installation(server)
                self.addCleanup(install.remove)
                source = install.write("large.csv", (HEADER + lines).encode("cp932"))
                run = subprocess.Popen(install.command(source, "out.csv"), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE)
                log = []
                for raw in run.stderr:
                    log.append(raw.decode("utf-8").rstrip("\n"))
                    if log[-1] == "□対象データの読み込み...":
                        run.send_signal(signal.SIGINT)
                run.stderr.close()
                self.assertEqual(run.wait(timeout=300), 1, log)
                self.assertIn("■中断します", log)
                stop = log.index("■中断します")
                self.assertEqual(log[stop:], ["■中断します", "■データの読み込みを中止しました", "■データ解析を中止しました",
                                              "□データベース切断...", "■データベース切断完了",
                                              "soranix-batch: stopped by the user; nothing written"])
                self.assertFalse(os.path.exists(os.path.join(install.folder, "out.csv")))

    def test_an_unknown_encoding_is_a_usage_error(self):
        source = self.install.write("a.csv", HEADER.encode("cp932"))
        self.assertEqual(self.install.run(source, "out.csv", "--encoding", "latin1").returncode, 2)

    def test_a_run_is_refused_while_another_holds_the_work_database(self):
        source = self.install.write("one.csv", (HEADER + f"1,山田,{OLD},1\n").encode("cp932"))
        with open(self.install.database + ".lock", "a+") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            result = self.install.run(source, "out.csv")
        self.assertEqual(result.returncode, 1)
        self.assertIn("別のコンバートが同じ作業用データベースを使用中です", result.stderr.decode("utf-8"))
        self.assertFalse(os.path.exists(os.path.join(self.install.folder, "out.csv")))
        # Once the other run is over, the same run goes through.
        self.assertRan(self.install.run(source, "out.csv"))

    def test_two_runs_at_once_are_never_mixed(self):
        server_settings = os.path.join(os.path.dirname(os.path.abspath(BATCH)), "database-server.ini")
        for server in (False, True):
            if server and not os.path.exists(server_settings):
                self.fail(f"{server_settings} is missing: run scripts/firebird.sh server-settings")
            with self.subTest(server=server):
                install = Installation(server)
                self.addCleanup(install.remove)
                self.two_runs_at_once(install, server)

    def two_runs_at_once(self, install, server):
        # Two files large enough that their runs overlap; each is converted alone or refused:
        # by the run lock, or (embedded engine) by the engine that has the file open.
        # The refusal names the run that holds the database (its program and process).
        refusals = ["別のコンバート（soranix-batch、プロセス番号 ", "別のコンバートが同じ作業用データベースを使用中です"]
        if not server:
            refusals.append("他のプログラムが使用中のため、開けません")
        rows = 20000
        files = {}
        for name, prefix in (("a", "甲"), ("b", "乙")):
            lines = "".join(f"{i},{prefix}{i},{OLD},{prefix}{i}\n" for i in range(rows))
            source = install.write(f"{name}.csv", (HEADER + lines).encode("cp932"))
            expected = (HEADER + lines.replace(OLD, NEW).replace("\n", "\r\n")).encode("cp932")
            files[name] = (source, expected)
        runs = {name: subprocess.Popen(install.command(source, f"{name}-out.csv", "--report",
                                                            os.path.join(install.folder, f"{name}-report.csv")),
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                for name, (source, _) in files.items()}
        outcomes = {name: (run.wait(timeout=300), run.stderr.read().decode("utf-8")) for name, run in runs.items()}
        for run in runs.values():
            run.stdout.close()
            run.stderr.close()
        succeeded = 0
        for name, (status, errors) in outcomes.items():
            with self.subTest(run=name):
                if status == 0:
                    succeeded += 1
                    self.assertEqual(install.read(f"{name}-out.csv"), files[name][1])
                    report = install.read(f"{name}-report.csv").decode("cp932").splitlines()[1:]
                    self.assertEqual(len(report), rows)
                    prefix = "甲" if name == "a" else "乙"
                    self.assertTrue(all(line.split(",")[2].startswith(prefix) for line in report))
                else:
                    self.assertEqual(status, 1, errors)
                    self.assertTrue(any(refusal in errors for refusal in refusals), errors)
        self.assertGreaterEqual(succeeded, 1, outcomes)


if __name__ == "__main__":
    BATCH = sys.argv.pop(1)
    unittest.main()
