"""The merger-list builder's decisions on small hand-made postal data: which former areas a
postal-code block gives, when a former name is kept, which word keeps a record off a place of
today, and which town names are ambiguous without their county."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "mergerlist"))

import listbuild  # noqa: E402
from postal import Area  # noqa: E402


def areas(city, rows):
    """(name, old five-digit code, postal code) -> Area."""
    return [Area(name, city, postcode, old) for name, old, postcode in rows]


KAI = areas("甲斐市", [
    ("篠原", "40001", "4000115"), ("竜王", "40001", "4000118"), ("竜王新町", "40001", "4000111"),
    ("名取", "40001", "4000112"), ("境", "40001", "4000122"),
    # 双葉町's block: its seven-digit codes share 竜王's first five digits, the old codes do not.
    ("岩森", "40701", "4000106"), ("宇津谷", "40701", "4000108"),
])
KOSAI = areas("湖西市", [
    ("新居町新居", "43103", "4310302"), ("新居町浜名", "43103", "4310303"), ("鷲津", "43104", "4310431"),
])


class FormerAreas(unittest.TestCase):
    def test_the_block_of_an_area_carrying_the_name_gives_all_of_the_former_areas(self):
        names = {a.name for a in listbuild.former_areas("竜王町", "竜王", KAI)}
        self.assertEqual(names, {"篠原", "竜王", "竜王新町", "名取", "境"})

    def test_a_three_digit_old_code_falls_back_to_the_first_five_digits(self):
        city = areas("新潟市西蒲区", [("巻甲", "953", "9530041"), ("福井", "953", "9530077"), ("岩室温泉", "953", "9530104")])
        self.assertEqual({a.name for a in listbuild.former_areas("巻町", "巻", city)}, {"巻甲", "福井"})


class KeptName(unittest.TestCase):
    def test_the_name_is_kept_only_where_nearly_all_former_areas_carry_it(self):
        kai = listbuild.former_areas("竜王町", "竜王", KAI)
        kosai = listbuild.former_areas("新居町", "新居", KOSAI)
        mixed = areas("大空町", [(f"東藻琴{n}", "09922", "0992200") for n in "一二三四五六七八"] + [("山園", "09922", "0992209")])
        cases = [
            ("竜王町", "竜王", kai, ("", [])),  # 2 of 5 carry it: 篠原 stays 篠原
            ("新居町", "新居", kosai, ("新居町", [])),  # all carry it: 浜名 becomes 新居町浜名
            ("東藻琴村", "東藻琴", mixed, ("東藻琴", ["山園"])),  # the stem, and the one area without it
            ("竜王町", "竜王", areas("甲斐市", [("竜王", "40001", "4000118")]), ("", [])),  # the area is the name
        ]
        for name, short, mine, expected in cases:
            with self.subTest(name=name):
                self.assertEqual(listbuild.kept_name(name, short, mine), expected)


class PlaceWord(unittest.TestCase):
    def test_the_word_of_today_that_holds_the_old_name(self):
        cases = [
            # old name, prefecture and municipality of today, town area, word (None: cannot be kept apart)
            ("栄町", "新潟県新潟市北区", "東栄町", "東栄町"),
            ("中町", "兵庫県西宮市", "里中町", "里中町"),
            ("小野田市", "山口県山陽小野田市", "西が迫", "山陽小野田市"),
            ("旭町", "岡山県岡山市北区", "旭町", None),
            ("本耶馬渓町", "大分県中津市", "本耶馬渓町跡田", None),
        ]
        for old, head, area, word in cases:
            with self.subTest(old=old, area=area):
                self.assertEqual(listbuild._place_word(old, head, area), word)


class Records(unittest.TestCase):
    def record(self, old2, new1, new2, exclusions=()):
        return listbuild.Record("2004-09-01", "山梨県", "", old2, new1, new2, exclusions=exclusions)

    def test_a_record_is_kept_off_todays_places_or_asks_for_the_prefecture(self):
        places = {"山梨県": [("甲府市", "甲府市", "東竜王町"), ("南アルプス市", "南アルプス市", "竜王町")]}
        record = self.record("竜王町", "甲斐市", "甲斐市")
        undecided = []
        listbuild.keep_off_current_places([record], places, undecided)
        # 竜王町 is a whole area of today, so the record needs the prefecture right before
        # the name; the prefecture it asks for is written back.
        self.assertEqual((record.old2, record.new2), ("山梨県竜王町", "山梨県甲斐市"))
        self.assertEqual(undecided, [])

    def test_the_already_converted_test_protects_todays_areas_that_keep_the_name(self):
        places = {"山梨県": [("甲斐市", "甲斐市", "竜王町西")]}
        record = self.record("竜王町", "甲斐市", "甲斐市竜王町")
        listbuild.keep_off_current_places([record], places, [])
        self.assertEqual((record.old2, record.exclusions), ("竜王町", []))

    def test_a_town_name_of_two_counties_is_ambiguous_unless_the_town_only_moved(self):
        def merger(county, name, successor):
            r = listbuild.Record("2005-04-01", "兵庫県", "", county + name, successor, successor)
            r.name, r.county, r.successor, r.is_merger = name, county, successor, True
            return r
        records = [merger("宍粟郡", "一宮町", "宍粟市"), merger("津名郡", "一宮町", "淡路市"),
                   merger("二戸郡", "安代町", "岩手郡安代町"), merger("岩手郡", "安代町", "八幡平市")]
        self.assertEqual(listbuild.ambiguous_without_county(records), {("兵庫県", "一宮町")})


class MunicipalityName(unittest.TestCase):
    def test_without_county_and_ward(self):
        for city, name in [("浜松市中央区", "浜松市"), ("中巨摩郡昭和町", "昭和町"), ("郡山市", "郡山市"), ("甲斐市", "甲斐市")]:
            self.assertEqual(listbuild.municipality_name(city), name)


if __name__ == "__main__":
    unittest.main()
