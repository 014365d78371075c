#!/usr/bin/env python3
"""Writes a realistic customer file (Shift-JIS, CR LF, a header line) from public data: the
postal service's own list of merged towns (merged-town-names), written as they stood before
their mergers, and today's addresses of the postal data (KEN_ALL), in the layouts customer
files use: prefecture and municipality apart from the rest, everything in one column, the
prefecture left out, the county left out.

    realistic_customers.py DATA_DIR OUT_FILE [ROWS] [SEED]
"""

import csv
import io
import random
import sys
import zipfile
from collections import defaultdict
from pathlib import Path

SURNAMES = ["佐藤", "鈴木", "髙橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "斎藤"]
GIVEN = ["太郎", "花子", "一郎", "美咲", "健太", "由美", "翔", "陽子", "①子"]


def town_areas(data):
    """(prefecture, municipality) -> town areas, and every current address, from KEN_ALL."""
    areas = defaultdict(list)
    with zipfile.ZipFile(data / "utf_ken_all.zip") as archive:
        with archive.open("utf_ken_all.csv") as raw:
            for row in csv.reader(io.TextIOWrapper(raw, encoding="utf-8")):
                pref, city, area = row[6], row[7], row[8]
                if "以下に掲載" in area or "（" in area or "、" in area or "の次に番地" in area:
                    continue
                areas[(pref, city)].append(area)
    return areas


def former_towns(data):
    """(prefecture, county and town as before the merger, municipality after it)."""
    towns = []
    for path in sorted((data / "merged-town-names").glob("*.csv")):
        with open(path, encoding="utf-8") as f:
            for row in csv.DictReader(f):
                towns.append((row["都道府県"], row["変更前"], row["変更後"]))
    return towns


def areas_after(areas, pref, city):
    """The town areas of a municipality; a designated city's are spread over its wards."""
    found = list(areas.get((pref, city), []))
    if not found:
        for (p, c), names in areas.items():
            if p == pref and c.startswith(city):
                found.extend(names)
    return found


def layout(rnd, pref, middle, rest):
    """The three address parts of one customer, in one of the usual layouts."""
    kind = rnd.random()
    if kind < 0.55:
        return [pref + middle, rest, ""]
    if kind < 0.7:
        return [pref + middle + rest, "", ""]
    if kind < 0.8:
        return [middle, rest, ""]  # the prefecture left out
    if kind < 0.9:
        return [pref, middle, rest]
    return [pref + middle, rest.split("1")[0], "1" + "1".join(rest.split("1")[1:])]


def main():
    data, out = Path(sys.argv[1]), Path(sys.argv[2])
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    rnd = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 20261217)
    areas = town_areas(data)
    formers = former_towns(data)
    current = sorted(areas)
    lines = ["コード,名前,住所1,住所2,住所3"]
    for i in range(rows):
        number = f"{rnd.randint(1, 3000)}-{rnd.randint(1, 30)}"
        if rnd.random() < 0.5:
            pref, before, after = rnd.choice(formers)
            names = areas_after(areas, pref, after)
            area = rnd.choice(names) if names else ""
            middle = before
            if rnd.random() < 0.15 and "郡" in before:
                middle = before.split("郡", 1)[1]  # the county left out
        else:
            pref, middle = rnd.choice(current)
            area = rnd.choice(areas[(pref, middle)])
        name = rnd.choice(SURNAMES) + " " + rnd.choice(GIVEN)
        parts = layout(rnd, pref, middle, area + number)
        lines.append(",".join([str(i + 1), f'"{name}"'] + parts))
    text = "\r\n".join(lines) + "\r\n"
    out.write_bytes(text.encode("cp932", errors="replace"))


if __name__ == "__main__":
    main()
