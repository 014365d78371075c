"""The town-area names that the index of today's postal areas takes from one row of the
postal data (KEN_ALL): the rows below are real ones."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "mergerlist"))

import postal_index  # noqa: E402

# (municipality, town-area text of the row, names the index takes; "" = a number follows the municipality)
ROWS = [
    ("猿島郡境町", "境町の次に番地がくる場合", [""]),
    ("岡谷市", "岡谷市の次に番地がくる場合", [""]),
    ("北都留郡小菅村", "小菅村の次に６６４番地以降がくる場合", [""]),
    ("仲多度郡琴平町", "琴平町の次に１〜４２６番地がくる場合（川東）", [""]),
    ("西海市", "大島町の次に番地がくる場合", ["大島町"]),
    ("西海市", "大島町大島", ["大島町大島"]),
    ("北見市", "端野町三区", ["端野町三区"]),
    ("富山市", "八尾町福島", ["八尾町福島"]),
    ("岡山市北区", "御津野々口", ["御津野々口"]),
    ("利島村", "利島村一円", []),
    ("湖西市", "以下に掲載がない場合", []),
]


class AreaNames(unittest.TestCase):
    def test_rows(self):
        for city, area, names in ROWS:
            with self.subTest(city=city, area=area):
                self.assertEqual(postal_index.area_names(area, city), names)


if __name__ == "__main__":
    unittest.main()
