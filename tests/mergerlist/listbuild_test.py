"""The merger-list builder's decisions on small hand-made postal data: which former areas a
postal-code block gives, when a former name is kept, which word keeps a record off a place of
today, and which town names are ambiguous without their county."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "mergerlist"))

import area_forms  # noqa: E402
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


TOYAMA = areas("富山市", [
    # A block that 八尾町 and 婦中町 share, with an area that carries neither name.
    ("八尾町福島", "93923", "9392376"), ("八尾町井田", "93923", "9392341"), ("婦中町新屋", "93923", "9392706"),
    ("庵谷", "93923", "9392201"),
    # 婦中町's own block.
    ("婦中町新町", "93926", "9392614"), ("婦中町上井沢", "93926", "9392624"), ("長沢", "93926", "9392600"),
])


class AreaForms(unittest.TestCase):
    def test_each_area_takes_the_form_of_the_name_it_carries(self):
        formers = area_forms.FormerAreas(["八尾町", "婦中町"], TOYAMA)
        cases = [
            # former, its areas as prefix|place, whether each lies in a block of its own, default
            ("八尾町", ["八尾町|福島", "八尾町|井田", "|庵谷"], [True, True, False], "八尾町"),
            ("婦中町", ["婦中町|新屋", "|庵谷", "婦中町|新町", "婦中町|上井沢", "|長沢"],
             [True, False, True, True, True], "婦中町"),
        ]
        for name, expected, own, default in cases:
            with self.subTest(name=name):
                forms, pure = formers.forms(name)
                self.assertEqual([repr(f) for f in forms], expected)
                self.assertEqual(pure, own)
                self.assertEqual(area_forms.default_prefix(forms, pure), default)

    def test_the_name_is_dropped_where_most_areas_do_not_carry_it(self):
        kai = area_forms.FormerAreas(["竜王町"], KAI)
        forms, pure = kai.forms("竜王町")
        self.assertEqual(area_forms.default_prefix(forms, pure), "")
        # 竜王新町 keeps its name (it had it before): the rule stays off an address that writes it.
        rules = listbuild.area_rules(forms, pure, "", None, {a.name for a in KAI}, "山梨県")
        self.assertIn(("新町", "竜王新町", "竜王新町"), rules)

    def test_prefixes_cover_the_stem_and_its_ward_spa_and_town_forms_and_other_spellings(self):
        self.assertEqual(area_forms.prefixes("山中町"), ["山中温泉", "山中区", "山中町", "山中"])
        self.assertEqual(area_forms.prefixes("宮守村"), ["宮守温泉", "宮守区", "宮守村", "宮守町", "宮守"])
        self.assertIn("本耶馬渓町", area_forms.prefixes("本耶馬溪町"))
        self.assertEqual(area_forms.prefixes("新町"), ["新町"])

    def test_rules_for_renamed_areas_and_for_places_another_rule_would_take(self):
        maebashi = areas("前橋市", [("鼻毛石町", "37102", "3710244"), ("中", "37102", "3710200"),
                                   ("中之沢", "37102", "3710201")])
        forms = [area_forms.AreaForm(a, "") for a in maebashi]
        rules = listbuild.area_rules(forms, [True] * 3, "", None, {a.name for a in maebashi}, "群馬県")
        self.assertIn(("鼻毛石", "鼻毛石町", "鼻毛石町"), rules)  # 町 added at the merger
        isahaya = areas("諫早市", [("多良見町化屋", "85901", "8592501")])
        form = area_forms.AreaForm(isahaya[0], "多良見町")
        rules = listbuild.area_rules([form], [True], "", None, {"多良見町化屋"}, "長崎県")
        self.assertIn(("化屋名", "多良見町化屋", ""), rules)  # 名 dropped at the merger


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
