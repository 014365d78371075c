"""Today's prefectures, municipalities and town areas (町域) from Japan Post's postal data,
written as the compact index that the converter checks every rewritten address against.

File format (UTF-8 in the repository; the build writes it as Shift-JIS beside CV_data.dat):

  line 0        POSTAL_AREAS,<edition>            comma text; field 1 is the data edition
  // ...        comment
  =<prefecture> a prefecture; the municipalities below belong to it
  *<municipality>[,<short form>...]
                a municipality as the postal data write it (湖西市, 網走郡大空町,
                札幌市中央区), then the forms addresses also use (大空町, without the county)
  #             an address of this municipality may go on with a number right after its name
  <area>        a town area of the municipality above
A municipality without any area or "#" line takes any text after its name.
"""

import csv
import io
import re
import zipfile

NOT_LISTED = "以下に掲載がない場合"
HEADER = "POSTAL_AREAS"
COMMENTS = [
    "// ソラニア 郵便番号データの市区町村と町域 (合併データの結果の確認用)",
    "// 出典: 日本郵便 郵便番号データ (KEN_ALL、{edition}) を加工して作成",
]
# "…の次に番地がくる場合", "…の次に６６４番地以降がくる場合": numbers follow the name before
# "の次に", which is the municipality (境町) or, now and then, an area of it (西海市 大島町).
NUMBER_FOLLOWS = re.compile(r"^(.+?)の次に.*がくる場合$")
DIGIT = re.compile(r"[０-９0-9]")
COUNTY = re.compile(r"^.+?郡(.+[町村])$")
ISLAND = re.compile(r"^.+?島(.+[町村])$")  # 三宅島三宅村, 八丈島八丈町: the island comes first


class Municipality:
    def __init__(self, name):
        self.name = name
        self.areas = []
        self.seen = set()
        self.number_follows = False

    def short_forms(self):
        match = COUNTY.match(self.name) or ISLAND.match(self.name)
        return [match.group(1)] if match and len(match.group(1)) > 1 else []

    def add(self, area):
        if area == "":
            self.number_follows = True
        elif area not in self.seen:
            self.seen.add(area)
            self.areas.append(area)


def area_names(area, city):
    """The names an address starts with for one town-area text of the postal data ([] for
    none, "" for "a number follows the municipality")."""
    if "（" in area:
        area = area[: area.index("（")]
    if area == NOT_LISTED or not area:
        return []
    bare_city = COUNTY.match(city).group(1) if COUNTY.match(city) else city
    if area in (city + "一円", bare_city + "一円"):
        return []  # the whole municipality has one code and no area names
    number_follows = NUMBER_FOLLOWS.match(area)
    if number_follows:
        name = number_follows.group(1)
        return [""] if name in (city, bare_city) else [name]
    names = []
    for piece in area.split("、"):
        # 丁目, 条, 線, 地割 and numbered blocks reduce to the name before the number:
        # 保原町７丁目 -> 保原町, 樺沢１６地割 -> 樺沢, 浦臼第３ -> 浦臼, ４号 -> a number follows.
        digit = DIGIT.search(piece)
        if digit:
            piece = piece[: digit.start()]
            if piece.endswith("第"):
                piece = piece[:-1]
            piece = piece.rstrip("〜−－")
        names.append(piece)
    return names


def read_rows(path):
    with zipfile.ZipFile(path) as archive:
        name = next(n for n in archive.namelist() if n.lower().endswith(".csv"))
        raw = archive.read(name)
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("cp932")
    return csv.reader(io.StringIO(text))


def joined_rows(rows):
    """Rows with a town area split over several lines (an open "（" continued on the
    following lines of the same postal code, as in the Shift-JIS KEN_ALL) joined into one."""
    pending = None
    for row in rows:
        if pending is not None:
            if row[2] == pending[2] and pending[8].count("（") > pending[8].count("）"):
                pending[8] += row[8]
                continue
            yield pending
        pending = list(row)
    if pending is not None:
        yield pending


def build_index(rows):
    """{prefecture: {municipality: Municipality}} in the postal data's order."""
    prefectures = {}
    for row in joined_rows(rows):
        pref, city, area = row[6], row[7], row[8]
        cities = prefectures.setdefault(pref, {})
        municipality = cities.setdefault(city, Municipality(city))
        for name in area_names(area, city):
            municipality.add(name)
    return prefectures


def index_lines(prefectures, edition):
    lines = [f"{HEADER},{edition}"] + [c.replace("{edition}", edition) for c in COMMENTS]
    for pref, cities in prefectures.items():
        lines.append("=" + pref)
        for municipality in cities.values():
            lines.append("*" + ",".join([municipality.name] + municipality.short_forms()))
            if municipality.number_follows:
                lines.append("#")
            lines.extend(municipality.areas)
    return lines


def unencodable(lines):
    problems = []
    for number, line in enumerate(lines):
        try:
            line.encode("cp932")
        except UnicodeEncodeError as error:
            problems.append(f"line {number}: '{line}' has a character that Shift-JIS cannot hold ({error.object[error.start]})")
    return problems


def write_index(ken_all_zip, out, edition):
    lines = index_lines(build_index(read_rows(ken_all_zip)), edition)
    problems = unencodable(lines)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return lines, problems
