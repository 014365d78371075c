#!/usr/bin/env python3
"""Builds the shipped merger list (data/cv_data.txt) from public data, and writes the sample
of real addresses that the accuracy check converts.

  mergerlist.py build  [--data DIR] [--out FILE] [--report FILE]
  mergerlist.py sample [--data DIR] [--out FILE] [--per-former N]
  mergerlist.py postal-index [--data DIR] [--out FILE]
  mergerlist.py evaluate [--data DIR] --out FILE [--per-former N] [--current FILE]

DIR holds estat-haichi.csv, merged-town-names/ and utf_ken_all.zip (default /work/shared/data).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import evalset  # noqa: E402
import listbuild  # noqa: E402
import postal_index  # noqa: E402
import sample  # noqa: E402
from postal import PostalData  # noqa: E402

SINCE = "1999-04-01"
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

ATTRIBUTION = [
    "// ソラニア 市町村合併データ (1999-04-01 以降の合併・編入・市制施行・名称変更など)",
    "// 出典: 総務省 e-Stat「廃置分合等情報」(政府統計の総合窓口、政府標準利用規約による出典の記載) を加工して作成",
    "// 出典: 日本郵便 郵便番号データ (KEN_ALL、{edition}) を加工して作成",
    "// 参考: 日本郵便「市町村変更情報」を YuukiToriyama/merged-town-names (MIT License) が整理したもの",
    "// 書式: 都道府県,旧名1,旧名2,新名1,新名2,施行日[,ラベル規則,新都道府県,除外語...] と # の補助行",
]


def comma_field(text):
    if any(c in text for c in ',"') or any(ord(c) <= 0x20 for c in text):
        return '"' + text.replace('"', '""') + '"'
    return text


def comma_line(fields):
    if len(fields) == 1 and fields[0] == "":
        return '""'
    return ",".join(comma_field(f) for f in fields)


def check_cp932(lines, problems):
    for number, line in enumerate(lines):
        try:
            if line.encode("cp932").decode("cp932") != line:
                problems.append(f"line {number}: '{line}' reads back otherwise from Shift-JIS")
        except UnicodeEncodeError as error:
            problems.append(f"line {number}: '{line}' has a character that Shift-JIS cannot hold ({error.object[error.start]})")


def build(args):
    postal = PostalData.load(os.path.join(args.data, "utf_ken_all.zip"))
    builder = listbuild.ListBuilder(args.data, postal, SINCE)
    records, placements = builder.records()
    version = max(r.date for r in records).replace("-", "/")
    lines = [comma_line(["CV_DATA", version])]
    lines += [a.replace("{edition}", args.postal_edition) for a in ATTRIBUTION]
    for record in records:
        lines.append(comma_line(record.fields()))
        for subrule in record.subrules:
            lines.append(comma_line(list(subrule)))
    lines.append("以上,,")
    problems = []
    check_cp932(lines, problems)
    # A merger record that wrote no new name would leave the address without a municipality.
    # (A split record writes it in place of the county, its first old name.)
    problems += [f"{r.source}: {r.old2} becomes nothing" for r in records
                 if r.is_merger and not r.new2 and not (r.split and r.new1)]
    builder.undecided.extend(problems)

    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    with open(args.report, "w", encoding="utf-8", newline="\n") as f:
        f.write(report_text(records, placements, builder.undecided, version))
    print(f"{args.out}: {len(records)} records, {sum(len(r.subrules) for r in records)} sub-rules, version {version}")
    print(f"{args.report}: {len(builder.undecided)} undecided")
    return 1 if problems else 0


def report_text(records, placements, undecided, version):
    by_trace = {"name": 0, "stem": 0, "none": 0}
    ward_by_place = []
    for change, final, placement in placements:
        if change.kind != "merger":
            continue
        if placement.trace == change.old.name:
            by_trace["name"] += 1
        elif placement.trace:
            by_trace["stem"] += 1
        else:
            by_trace["none"] += 1
        if placement.ward_rules:
            ward_by_place.append(f"  {change.date} {change.old} -> {final}: {placement.note}, {len(placement.ward_rules)} sub-rules")
    out = [
        f"# Merger list build report (data version {version})",
        "",
        f"records: {len(records)}",
        f"former municipalities in mergers: {sum(by_trace.values())}",
        f"  town areas keep the full former name: {by_trace['name']}",
        f"  town areas keep the name without 町/村/市: {by_trace['stem']}",
        f"  former name gone from the town areas: {by_trace['none']}",
        "",
        "## Designated cities where the ward depends on the place (sub-rules, alternatives where a place is in several wards)",
        *ward_by_place,
        "",
        "## Not decided by the tool",
        *(f"  {u}" for u in undecided),
        "",
    ]
    return "\n".join(out)


def write_sample(args):
    postal = PostalData.load(os.path.join(args.data, "utf_ken_all.zip"))
    builder = listbuild.ListBuilder(args.data, postal, SINCE)
    _, placements = builder.records()
    rows = sample.build_sample(builder, placements, args.per_former)
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        for row in rows:
            f.write("\t".join(row) + "\n")
    print(f"{args.out}: {len(rows)} addresses")
    return 0


def write_postal_index(args):
    lines, problems = postal_index.write_index(os.path.join(args.data, "utf_ken_all.zip"), args.out, args.postal_edition)
    for problem in problems:
        print(f"{args.out}: {problem}", file=sys.stderr)
    print(f"{args.out}: {sum(1 for l in lines if l.startswith('*'))} municipalities, {len(lines)} lines")
    return 1 if problems else 0


def write_evaluation(args):
    """The evaluation set: former addresses by postal-code block, designated cities without
    their wards, and (to a file of their own) today's addresses."""
    postal = PostalData.load(os.path.join(args.data, "utf_ken_all.zip"))
    builder = listbuild.ListBuilder(args.data, postal, SINCE)
    _, placements = builder.records()
    rows = list(evalset.former_rows(builder, placements, args.per_former))
    rows += evalset.designated_rows(builder, args.per_former * 8)
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.writelines("\t".join(row) + "\n" for row in rows)
    if args.current:
        with open(args.current, "w", encoding="utf-8", newline="\n") as f:
            f.writelines("\t".join(row) + "\n" for row in evalset.current_rows(postal))
    print(f"{args.out}: {len(rows)} addresses")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    b = sub.add_parser("build")
    b.add_argument("--data", default="/work/shared/data")
    b.add_argument("--out", default=os.path.join(REPO, "data", "cv_data.txt"))
    b.add_argument("--report", default=os.path.join(HERE, "build_report.txt"))
    b.add_argument("--postal-edition", default="2026-05-29 版")
    s = sub.add_parser("sample")
    s.add_argument("--data", default="/work/shared/data")
    s.add_argument("--out", required=True)
    s.add_argument("--per-former", type=int, default=4)
    p = sub.add_parser("postal-index")
    p.add_argument("--data", default="/work/shared/data")
    p.add_argument("--out", default=os.path.join(REPO, "data", "postal_areas.txt"))
    p.add_argument("--postal-edition", default="2026-05-29")
    e = sub.add_parser("evaluate")
    e.add_argument("--data", default="/work/shared/data")
    e.add_argument("--out", required=True)
    e.add_argument("--per-former", type=int, default=4)
    e.add_argument("--current", help="also write every address of today, in one and in two columns, to this file")
    args = parser.parse_args()
    if args.command == "postal-index":
        return write_postal_index(args)
    for needed in ("estat-haichi.csv", "utf_ken_all.zip"):
        if not os.path.exists(os.path.join(args.data, needed)):
            print(f"mergerlist: {os.path.join(args.data, needed)} is missing", file=sys.stderr)
            return 2
    commands = {"build": build, "sample": write_sample, "evaluate": write_evaluation}
    return commands[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
