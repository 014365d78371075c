"""Japan Post's postal-code data (utf_ken_all.csv): the current municipalities and the
town areas (町域) inside each, as addresses write them today."""

import csv
import io
import re
import zipfile
from collections import defaultdict

NOT_LISTED = "以下に掲載がない場合"
# Town-area texts that describe a rule instead of naming a place.
RULE_TEXTS = ("の次に番地がくる場合", "一円")


class Area:
    __slots__ = ("name", "city", "postcode", "old_code")

    def __init__(self, name, city, postcode, old_code=""):
        self.name = name  # the town area, parenthesised notes removed
        self.city = city  # the municipality as the address writes it: 湖西市, 網走郡大空町, 浜松市中央区
        self.postcode = postcode
        self.old_code = old_code.strip()  # the five-digit (or three-digit) code before 1998

    def code_block(self):
        """The block of postal codes the area was given in 1998: the old five-digit code, which
        went by municipality, or the first five digits of today's code where the old one had
        three (a city's main office)."""
        return self.old_code if len(self.old_code) == 5 else self.postcode[:5]


class PostalData:
    def __init__(self, rows):
        self.cities_by_code = defaultdict(set)  # municipality code -> city texts
        self.areas = defaultdict(list)  # (prefecture, city text) -> [Area]
        self.not_listed_codes = defaultdict(set)  # (prefecture, city text) -> postal codes
        self.cities_by_pref = defaultdict(set)
        open_note = False
        seen = set()
        for row in rows:
            code, old_code, postcode, pref, city, area = row[0], row[1], row[2], row[6], row[7], row[8]
            self.cities_by_code[code].add((pref, city))
            self.cities_by_pref[pref].add(city)
            # A long area is split over several rows; the rows after the first continue
            # its note in parentheses.
            if open_note:
                open_note = "）" not in area
                continue
            if "（" in area:
                open_note = "）" not in area
                area = area[: area.index("（")]
            if area == NOT_LISTED:
                self.not_listed_codes[(pref, city)].add(postcode)
                continue
            if not area or any(area.endswith(t) for t in RULE_TEXTS) or "、" in area or "〜" in area:
                continue
            key = (pref, city, area)
            if key in seen:
                continue
            seen.add(key)
            self.areas[(pref, city)].append(Area(area, city, postcode, old_code))

    @staticmethod
    def load(path):
        with zipfile.ZipFile(path) as archive:
            name = next(n for n in archive.namelist() if n.lower().endswith(".csv"))
            text = archive.read(name).decode("utf-8")
        return PostalData(csv.reader(io.StringIO(text)))

    def city_texts(self, pref, city):
        """The city texts under which a municipality's areas are listed: the city itself, or
        each ward of a designated city."""
        if (pref, city) in self.areas or (pref, city) in self.not_listed_codes:
            return [city]
        wards = sorted(c for c in self.cities_by_pref[pref] if c.startswith(city) and re.fullmatch(r".+区", c[len(city):]))
        return wards

    def areas_of(self, pref, city):
        result = []
        for text in self.city_texts(pref, city):
            result.extend(self.areas[(pref, text)])
        return result
