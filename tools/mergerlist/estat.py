"""The official table of municipal changes (e-Stat 廃置分合等情報, estat-haichi.csv): the
changes that move an address from one municipality name to another."""

import csv
import re
from collections import defaultdict

ITEM = re.compile(r"([^、()（）\s]+?)[(（](\d{5})[)）]")
MERGE = re.compile(r"^(.*)が合併し、(.+?)(?:[(（](\d{5})[)）])?を新設$")
INCORPORATE = re.compile(r"^(.*)が([^、]+?)[(（](\d{5})[)）]に編入$")
RENAME = re.compile(r"^(.*)が(.*)に(市制施行|町制施行|名称変更|郡の区域変更)$")
DESIGNATE = re.compile(r"^(.+?)[(（](\d{5})[)）]の(.+?)[(（](\d{5})[)）]への政令指定都市(施行|移行)$")

# Kinds of change.
MERGER = "merger"  # 合併 (新設) or 編入
RENAMING = "renaming"  # 市制施行, 町制施行, 名称変更, 郡の区域変更
DESIGNATION = "designation"  # a city becomes a designated city with wards


class Municipality:
    """A municipality as it stood on a date: its code, prefecture, county (empty for a
    city; for Hokkaido the table gives the subprefecture instead) and name."""

    __slots__ = ("code", "pref", "county", "name", "reading")

    def __init__(self, code, pref, county, name, reading=""):
        self.code, self.pref, self.county, self.name, self.reading = code, pref, county, name, reading

    def __repr__(self):
        return f"{self.pref}{self.county}{self.name}({self.code})"


class Change:
    """One former municipality that took the name of another on a date."""

    __slots__ = ("date", "kind", "old", "new", "reason")

    def __init__(self, date, kind, old, new, reason):
        self.date, self.kind, self.old, self.new, self.reason = date, kind, old, new, reason


def is_real_county(county):
    return county.endswith("郡")


def _row_municipality(row):
    county, name = row["政令市・郡・支庁・振興局等"], row["市区町村"]
    if county.endswith("市"):  # a ward of a designated city: the address writes both
        return Municipality(row["標準地域コード"], row["都道府県"], "", county + name if name else county)
    return Municipality(row["標準地域コード"], row["都道府県"], county if is_real_county(county) else "",
                        name, row["市区町村（ふりがな）"])


def _split_county(text):
    """鳳至郡穴水町 -> (鳳至郡, 穴水町); a name without a county -> ("", name)."""
    m = re.fullmatch(r"(.+?郡)(.+[町村])", text)
    return (m.group(1), m.group(2)) if m else ("", text)


def load_changes(path, since):
    """Every change on or after `since` (YYYY-MM-DD), in date order, plus the problems met."""
    with open(path, encoding="utf-8", newline="") as f:
        all_rows = list(csv.DictReader(f))
    rows = [r for r in all_rows if r["廃置分合等施行年月日"] >= since]
    # A municipality of another prefecture, or a designated city, may have no row of its
    # own under the change's reason text; its rows of the same date stand in.
    rows_by_code = defaultdict(list)
    for row in all_rows:
        rows_by_code[row["標準地域コード"]].append((row["廃置分合等施行年月日"], _row_municipality(row)))

    def latest_rows(code, date):
        dates = [d for d, _ in rows_by_code.get(code, []) if d <= date]
        return [m for d, m in rows_by_code.get(code, []) if dates and d == max(dates)]
    events = defaultdict(list)
    for row in rows:
        events[(row["廃置分合等施行年月日"], row["改正事由"])].append(row)

    changes, designations, problems = [], [], []
    for (date, reason), event_rows in sorted(events.items(), key=lambda e: (e[0][0], e[1][0]["標準地域コード"])):
        by_code = defaultdict(list)
        for row in event_rows:
            by_code[row["標準地域コード"]].append(_row_municipality(row))
        for code in ITEM.findall(reason):
            if code[1] not in by_code:
                by_code[code[1]] = latest_rows(code[1], date)
        for line in reason.split("\n"):
            line = line.strip()
            m = MERGE.match(line) or INCORPORATE.match(line)
            if m:
                olds = ITEM.findall(m.group(1))
                new_name, new_code = _without_prefecture(m.group(2)), m.group(3)
                new = _find(by_code, new_code, new_name, prefer_last=True)
                if new is None:
                    problems.append(f"{date} {line}: the new municipality {new_name} has no row")
                    continue
                for name, code in olds:
                    old = _find(by_code, code, _without_prefecture(name))
                    if old is None:
                        problems.append(f"{date} {line}: the former municipality {name} has no row")
                        continue
                    if code == new.code and name == new.name and old.county == new.county:
                        continue  # the municipality that keeps its name and place
                    changes.append(Change(date, MERGER, old, new, line))
                continue
            m = RENAME.match(line)
            if m:
                olds, news = ITEM.findall(m.group(1)), ITEM.findall(m.group(2))
                if len(olds) != len(news):
                    problems.append(f"{date} {line}: cannot pair the old and new names")
                    continue
                for (old_text, old_code), (new_text, new_code) in zip(olds, news):
                    old_county, old_name = _split_county(old_text)
                    new_county, new_name = _split_county(new_text)
                    old = _find(by_code, old_code, old_name, county=old_county or None)
                    new = _find(by_code, new_code, new_name, county=new_county or None, prefer_last=True)
                    if old is None or new is None:
                        problems.append(f"{date} {line}: a name has no row")
                        continue
                    if (old.county, old.name) != (new.county, new.name):
                        changes.append(Change(date, RENAMING, old, new, line))
                continue
            m = DESIGNATE.match(line)
            if m:
                pref = event_rows[0]["都道府県"]
                city = Municipality(m.group(4), pref, "", m.group(3))
                designations.append(Change(date, DESIGNATION, city, city, line))
    return changes, designations, problems


PREFECTURES = (
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県", "栃木県", "群馬県",
    "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県", "石川県", "福井県", "山梨県", "長野県",
    "岐阜県", "静岡県", "愛知県", "三重県", "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県",
    "鳥取県", "島根県", "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県", "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県",
)


def _without_prefecture(name):
    for pref in PREFECTURES:
        if name.startswith(pref) and len(name) > len(pref):
            return name[len(pref):]
    return name


def _find(by_code, code, name, county=None, prefer_last=False):
    candidates = by_code.get(code, []) if code else [m for ms in by_code.values() for m in ms]
    def same_name(m):  # a ward row carries its city's name in front
        return m.name == name or (m.name.endswith(name) and m.name[: -len(name)].endswith("市"))

    matching = [m for m in candidates if same_name(m) and (county is None or m.county == county)]
    if not matching and county is not None:
        matching = [m for m in candidates if same_name(m)]
    if not matching:
        return None
    return matching[-1] if prefer_last else matching[0]
