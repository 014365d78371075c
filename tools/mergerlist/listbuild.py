"""Turns the changes of the official table into merger records, looking up in the postal
data how each former municipality is written inside the municipality that holds it now."""

import csv
import glob
import os
import re
from collections import defaultdict

import area_forms
import estat

SUFFIXES = ("町", "村", "市")
def shift_jis_safe(text):
    """Whether the text reads back the same from Shift-JIS (a full-width minus does not)."""
    try:
        return text.encode("cp932").decode("cp932") == text
    except UnicodeEncodeError:
        return False


# Former municipalities split between two others, which manual_records writes.
SPLIT_BY_HAND = {("山梨県", "上九一色村")}

spellings = area_forms.spellings


def municipality_name(city):
    """The municipality alone, without its county or ward: 浜松市中央区 -> 浜松市."""
    city = re.sub(r"^.+?郡(?=.+[町村]$)", "", city)
    m = re.fullmatch(r"(.+?市).+区", city)
    return m.group(1) if m else city


def former_areas(name, short, areas):
    """Today's town areas that lay in a former municipality. The postal codes were given out
    in 1998 in blocks per municipality and kept through the mergers, so the blocks in which
    an area carries the former name (or the name without 町/村/市) hold the former's areas."""
    names = [n for n in (name, short) if n]
    blocks = {a.code_block() for a in areas if any(a.name.startswith(n) for n in names)}
    return [a for a in areas if a.code_block() in blocks]


class Record:
    def __init__(self, date, pref, old1, old2, new1, new2, new_pref="", exclusions=(), subrules=(), source="",
                 label=""):
        self.date, self.pref, self.label = date, pref, label
        self.old1, self.old2, self.new1, self.new2 = old1, old2, new1, new2
        self.new_pref, self.exclusions, self.subrules, self.source = new_pref, list(exclusions), list(subrules), source
        self.without_county = False  # the second record of a town, for addresses written without its county
        self.split = False  # the record for the county and the town in two columns
        self.dropped = False  # a split record that could meet a town without its county
        self.is_merger = False  # a record of one former municipality, which other records must not touch
        self.name = old2  # the former name alone, without the county or prefecture the record may require
        self.county = old1
        self.successor = ""  # the municipality the record writes
        self.written = ""  # what the record and its default sub-rule write, when that is more than new2

    def result(self):
        """What the record writes in place of its old names."""
        return self.written or (self.new1 + self.new2 if self.old1 else self.new2)

    def guards(self, text):
        """Whether the converter's already-converted test leaves an address alone."""
        return bool(self.new1) and bool(self.new2) and self.new1 in text and self.new2 in text and (
            self.old1 != self.new1 or self.old2 != self.new2)

    def fires_guard(self):
        """Whether the already-converted test would take an unconverted address of this record
        for a converted one."""
        return self.guards(self.pref + self.county + self.name) or self.guards(self.pref + self.name)

    def fields(self):
        fields = [self.pref, self.old1, self.old2, self.new1, self.new2, self.date.replace("-", "/")]
        if self.label or self.new_pref or self.exclusions:
            fields += [self.label, self.new_pref] + self.exclusions
        return fields


class Placement:
    """Where a former municipality's addresses lie today."""

    def __init__(self):
        self.trace = ""  # the prefix most of the former's areas take: the name, its stem, nothing...
        self.city = ""  # the municipality text the record writes (a designated city with its ward)
        self.ward_rules = []  # (place, replacement) when the ward depends on the place
        self.areas = []  # the former's town areas today, when the postal data show them
        self.forms = []  # the former's areas as area_forms.AreaForm
        self.rules = []  # (place, replacement, exclusion word) for areas the default does not write
        self.label_rules = []  # the same for every area's place written after 字
        self.note = ""


class ListBuilder:
    def __init__(self, data_dir, postal, since):
        self.postal = postal
        self.changes, self.designations, self.problems = estat.load_changes(
            os.path.join(data_dir, "estat-haichi.csv"), since)
        self.changes = _order_same_day(self.changes)
        self.undecided = list(self.problems)
        self._postal_counties = _postal_counties(data_dir, postal)
        self._county_moves = _county_moves(data_dir)
        self.since = since
        self._reported = set()
        self.ward_names = _ward_names(os.path.join(data_dir, "estat-haichi.csv"))

    # --- names -------------------------------------------------------------------------

    def county(self, m, fallback=None):
        """The county that addresses write before a town or village; the table gives the
        subprefecture for Hokkaido, so the postal data fill it in."""
        if m.county or m.name.endswith(("市", "区")):
            return m.county
        county = self._postal_counties.get((m.pref, m.name, m.code)) or self._postal_counties.get((m.pref, m.name))
        if county is None and fallback is not None:
            county = self.county(fallback)
            if county and (m.code, "fallback") not in self._reported:
                self._reported.add((m.code, "fallback"))
                self.undecided.append(f"{m}: county not in the postal data; taken from {fallback} ({county})")
            return county
        if county is None:
            if m.code not in self._reported:
                self._reported.add(m.code)
                self.undecided.append(f"{m}: county not found in the postal data; written without one")
            return ""
        return county

    def text(self, m):
        return self.county(m) + m.name

    def final(self, index):
        """The municipality that holds the change's new municipality today."""
        current, date = self.changes[index].new, self.changes[index].date
        for later in self.changes[index + 1:]:
            if later.old.code == current.code and later.old.name == current.name and later.date >= date:
                current, date = later.new, later.date
        return current

    # --- placement ---------------------------------------------------------------------

    def place(self, change, final):
        """How the former municipality of a merger is written inside `final` today: the
        municipality (a designated city with its ward where the former's areas lie in one),
        the prefix most of its areas take, and a sub-rule for every area written otherwise."""
        old, placement = change.old, Placement()
        final_text = self.text(final)
        cities = self.postal.city_texts(final.pref, final_text)
        areas = self.postal.areas_of(final.pref, final_text)
        if not cities:
            self.undecided.append(f"{change.date} {old} -> {final}: not in the postal data")
            return placement
        designated = cities != [final_text]
        same_city = change.new.name == final.name and change.new.pref == final.pref
        placement.city = self.text(change.new)

        short = area_forms.stem(old.name)
        # A designated city's ward named after the former municipality.
        own_ward = [c for c in cities if designated and short and c[len(final_text):] == short + "区"]
        if own_ward and change.date < self.designation_date(final):
            own_ward = []  # the city had no wards yet: its areas went to several of them
        forms, pure = self.former_areas_of(final, final_text, areas).forms(old.name)
        if own_ward and not forms:
            forms = [area_forms.AreaForm(a, "") for a in areas if a.city == own_ward[0]]
            pure = [True] * len(forms)
        placement.forms = forms
        placement.areas = [f.area for f in forms]
        placement.trace = area_forms.default_prefix(forms, pure) if not own_ward else ""
        ward_of = None
        if designated and same_city:
            wards = sorted({f.area.city for f in forms}) or own_ward or cities
            if len(wards) == 1:
                placement.city = wards[0]
            elif change.date < self.designation_date(final):
                # The city had no wards yet: the record that brings them puts each place in its ward.
                placement.city = final_text
            else:
                placement.city = final_text
                ward_of = lambda area: area.city[len(final_text):]  # noqa: E731
                placement.note = "ward by place" if forms else "ward by place (whole city)"
                if not forms:
                    forms = [area_forms.AreaForm(a, "") for a in areas]
                    pure = [False] * len(forms)
        city_names = {a.name for a in areas}
        placement.rules = area_rules(forms, pure, placement.trace, ward_of, city_names, old.pref, old.name)
        # An address that starts its second column with 字 (端野町 | 字三区): the twin record for
        # the name followed by 字 cannot see it, so each area's place after 字 has a rule.
        label_rules = set()
        for form, own in zip(forms, pure):
            if form.place and (own or form.prefix) and shift_jis_safe(form.area.name):
                target = (ward_of(form.area) if ward_of else "") + form.area.name
                olds = [form.place] + [o for o, _ in area_forms.renamed_places(form, city_names, old.pref)]
                label_rules |= {("字" + o, target, "") for o in olds}
        placement.label_rules = sorted(label_rules, key=lambda r: (-len(r[0]), r[0], r[1]))
        placement.ward_rules = placement.rules if ward_of else []
        return placement

    def former_areas_of(self, final, final_text, areas):
        key = (final.pref, final_text)
        if key not in self._former_areas:
            names = sorted({c.old.name for c in self._formers[key]})
            self._former_areas[key] = area_forms.FormerAreas(names, areas)
        return self._former_areas[key]

    def designation_date(self, city):
        dates = [d.date for d in self.designations if (d.old.pref, d.old.name) == (city.pref, city.name)]
        return min(dates) if dates else ""

    # --- records -----------------------------------------------------------------------

    def records(self):
        records, placements = [], []
        self._formers, self._former_areas = defaultdict(list), {}
        finals = [self.final(i) for i in range(len(self.changes))]
        for change, final in zip(self.changes, finals):
            if change.kind == estat.MERGER:
                self._formers[(final.pref, self.text(final))].append(change)
        for index, change in enumerate(self.changes):
            final = self.final(index)
            placement = self.place(change, final) if change.kind == estat.MERGER else Placement()
            if change.kind != estat.MERGER:
                placement.city = self.text(change.new)
            placements.append((change, final, placement))
            records.extend(self.change_records(change, placement))
        for designation in self.designations:
            records.append(self.designation_record(designation))
        records.extend(self.manual_records())
        records.extend(self.county_moves({(r.pref, r.old2) for r in records}))
        records.sort(key=lambda r: r.date)  # stable: same-day records keep their order
        ambiguous = ambiguous_without_county(records)
        records = [r for r in records if not ((r.without_county or r.split) and (r.pref, r.name) in ambiguous)]
        add_collision_exclusions(records)
        for pref, name in sorted(ambiguous):
            records.append(self.record_by_area(pref, name, placements))
        records.sort(key=lambda r: r.date)
        keep_off_current_places(records, current_places(self.postal), self.undecided)
        records = [r for r in records if not r.dropped]
        return records, placements

    def change_records(self, change, placement):
        """The records for addresses written with the former's county and without it (a former
        city has no county), for each spelling of the name, and for the name followed by the
        label 字; the plain ones drop a 大字 that follows. All write the whole new
        municipality, so that no address is left without one; the prefix the areas take comes
        from the sub-rules."""
        old, new = change.old, change.new
        if (old.pref, old.name) in SPLIT_BY_HAND:
            return []
        new_pref = new.pref if new.pref != old.pref else ""
        old_county = self.county(old, fallback=new)
        source = f"{change.date} {change.reason}"
        city, trace = placement.city, placement.trace
        # A row whose old names a record finds only across two columns (御津郡 | 御津町, 御津町 |
        # 字野々口) comes back unchanged, and the sub-rules would then look for their places from
        # the start of the address (in 西蒲原郡 for 蒲原). Only records whose old name has two
        # pieces meet such a row, and it still holds the first piece where a rewritten row does
        # not: the county, or the town before 字. (Not the town after a county: a 大字 removed
        # after it moves the search past it, and an area may repeat it, 厚田村大字厚田村.)
        by_county = [old_county] if old_county else []
        by_name = spellings(old.name)

        def written(rules, guard):
            return [("#", place, replacement, "", *([exclusion] if exclusion else []), *guard)
                    for place, replacement, exclusion in rules]

        def with_default(rules, guard):
            # The exclusion keeps the name from being doubled where the area already begins with it.
            return rules + ([("#", "", trace, "", trace, *guard)] if trace else [])

        plain = sorted(placement.label_rules + placement.rules, key=lambda r: -len(r[0]))
        rules_for = {  # (with the county, followed by 字) -> the record's sub-rules
            (True, True): with_default(written(placement.rules, by_county), by_county),
            (True, False): with_default(written(plain, by_county), by_county),
            (False, True): with_default(written(placement.rules, by_name), by_name),
            (False, False): with_default(written(plain, []), []),
        }
        with_county, without_county = [], []
        for name in spellings(old.name):
            for label in ("字", ""):
                rule = "" if label else "#B"
                if old_county:
                    with_county.append(Record(change.date, old.pref, "", old_county + name + label, city, city, new_pref,
                                              subrules=rules_for[(True, bool(label))], source=source,
                                              label=rule))
                if city + trace != old_county and not (old_county and city.endswith("郡" + old.name)):
                    # (Only the county changed: written without it, the address is as right as before.)
                    # An address that names the new municipality is one of today: 浜松市舞阪町 is no
                    # address of 舞阪町 written without its county.
                    exclusions = [old_county + name] if old_county else []
                    municipality = municipality_name(city)
                    if municipality not in old.name:
                        exclusions.append(municipality)
                    without_county.append(Record(change.date, old.pref, "", name + label, city, city, new_pref,
                                                 exclusions=exclusions, subrules=rules_for[(False, bool(label))],
                                                 source=source, label=rule))
        split = []
        municipality = municipality_name(city)
        if old_county and without_county and municipality not in old.name:
            # The county at the end of one column and the town at the start of the next
            # (御津郡 | 御津町大字野々口): the county becomes the municipality, the town goes, and
            # the rules go on in the next column. The record comes after the one for the town
            # without its county, which leaves these rows to it and has taken every row
            # without the county, so it never meets a town without its county.
            for name in spellings(old.name):
                split.append(Record(change.date, old.pref, old_county, name, city, "", new_pref, label="#B",
                                    exclusions=[old_county + name, municipality], subrules=rules_for[(False, False)],
                                    source=source))
            for record in without_county:
                record.exclusions.insert(0, old_county)
        records = with_county + without_county + split
        for record in records:
            record.name, record.county, record.successor = old.name, old_county, city
            record.written = city + trace
            record.is_merger = True
            record.without_county = record in without_county and bool(old_county)
            record.split = record in split
            if record.fires_guard():
                self.undecided.append(f"{source}: the record takes its own old addresses for converted ones")
        return records

    def record_by_area(self, pref, name, placements):
        """A town name that two counties had, written without its county: the area after it
        says which town it was. The name goes, and each former area brings back its
        municipality; an area of both towns gives alternatives (so does every area when one
        town's areas are unknown); an area of neither puts the name back, so that the address
        stays as it was."""
        rules, dates, sources, unknown = set(), [], [], False
        for change, _, placement in placements:
            if change.kind != estat.MERGER or change.old.pref != pref or change.old.name != name:
                continue
            dates.append(change.date)
            sources.append(f"{change.date} {change.reason.splitlines()[0]}")
            if placement.ward_rules:
                self.undecided.append(f"{change.date} {change.old}: written without its county, its ward is not decided")
                continue
            unknown = unknown or not placement.forms
            for form in placement.forms:
                if form.place and shift_jis_safe(form.area.name):
                    rules.add((form.place, placement.city + form.area.name))
        if unknown:
            # A town whose areas the postal data do not show: any area may be its, so each
            # rule is only offered beside the address as it was.
            rules |= {(place, name + place) for place, _ in rules}
        self.undecided.append(f"{pref}{name} without its county could be more than one place: "
                              f"{len(rules)} sub-rules by area, alternatives where both had the area")
        ordered = sorted(rules, key=lambda r: (-len(r[0]), r[0], r[1]))
        record = Record(max(dates), pref, pref + name, pref + name, pref, "",
                        subrules=[("#B", p, r, "", name) for p, r in ordered] + [("#", "", name, "", name)],
                        source="; ".join(sources))
        record.name, record.county = name, ""
        return record

    def designation_record(self, designation):
        city = designation.old
        areas = self.postal.areas_of(city.pref, city.name)
        wards = sorted(self.ward_names.get((city.pref, city.name), set()) | set(self.postal.city_texts(city.pref, city.name)))
        # A ward may stand in another address part than the city: its bare name counts too,
        # unless a town area of the city holds it.
        bare = [w[len(city.name):] for w in wards]
        wards += [b for b in bare if not any(b in a.name for a in areas)]
        # No first new name: with old and new names alike, it would mark every row as converted.
        return Record(designation.date, city.pref, "", city.name, "", city.name,
                      exclusions=wards, subrules=[("#B", p, r) for p, r in ward_rules(city.name, areas, "")],
                      source=f"{designation.date} {designation.reason}")

    def county_moves(self, known):
        """Towns that only moved to another county when a merger made a new one (山越郡八雲町 ->
        二海郡八雲町): the official table gives Hokkaido's subprefecture, not the county, and
        words the move as part of the merger; the postal service's list of changes names it."""
        records = []
        for pref, old, new, date in self._county_moves:
            if (pref, old) not in known and date >= self.since:
                records.append(Record(date, pref, "", old, new, new, source=f"{date} {old} -> {new} (郵便番号の変更情報)"))
        return records

    def manual_records(self):
        """Changes the table words so that no pattern reads them."""
        records = []
        # 上九一色村 was split: 梯 and 古関 went to 甲府市, 精進, 本栖 and 富士ヶ嶺 to 富士河口湖町.
        records.append(Record("2006-03-01", "山梨県", "西八代郡", "上九一色村", "", "", subrules=[
            ("#B", "梯", "甲府市梯町"), ("#B", "古関", "甲府市古関町"),
            ("#B", "精進", "南都留郡富士河口湖町精進"), ("#B", "本栖", "南都留郡富士河口湖町本栖"),
            ("#B", "富士ヶ嶺", "南都留郡富士河口湖町富士ケ嶺"), ("#B", "富士ケ嶺", "南都留郡富士河口湖町富士ケ嶺"),
            # A place the split does not name: the address stays as it was rather than lose its village.
            ("#", "", "西八代郡上九一色村")],
            source="2006-03-01 上九一色村の分割編入 (甲府市, 富士河口湖町)"))
        for old2 in ("東八代郡中道町", "中道町"):
            records.append(Record("2006-03-01", "山梨県", "", old2, "甲府市", "甲府市",
                                  exclusions=["東八代郡中道町"] if old2 == "中道町" else [],
                                  source="2006-03-01 中道町が甲府市に編入"))
        # 浜松市 went from seven wards to three.
        sanpogahara = ("初生町", "三方原町", "東三方町", "豊岡町", "三幸町", "大原町", "根洗町")
        # Each ward is its own old name after the city, so that an address that starts its
        # second column with the ward (浜松市 | 北区三幸町) converts as one written in one column.
        for ward in ("中区", "東区", "西区", "南区"):
            records.append(Record("2024-01-01", "静岡県", "浜松市", ward, "浜松市", "中央区",
                                  source="2024-01-01 浜松市の区の再編"))
        records.append(Record("2024-01-01", "静岡県", "浜松市", "浜北区", "浜松市", "浜名区",
                              source="2024-01-01 浜松市の区の再編"))
        # No second new name: the ward comes from the sub-rules, by place.
        records.append(Record("2024-01-01", "静岡県", "浜松市", "北区", "浜松市", "", exclusions=["浜北区"],
                              subrules=[("#", p, "中央区" + p) for p in sanpogahara] + [("#", "", "浜名区")],
                              source="2024-01-01 浜松市の区の再編 (北区は三方原地区が中央区、他は浜名区)"))
        return records


def area_rules(forms, pure, default, ward_of, city_names, pref, name=""):
    """Sub-rules (place, replacement, exclusion word) for the areas that the record's default
    does not write right: another prefix than the default, the ward where it depends on the
    place, an area renamed at the merger. A rule finds its place anywhere after the
    municipality, so a place that holds a shorter rule's place gets a rule of its own and the
    rules go longest place first. Where one old place became areas of different forms, an
    area of the former's own blocks wins over one of a block it shares; equals become
    alternatives."""
    candidates = []  # (place, replacement, exclusion, rank)
    for form, own_block in zip(forms, pure):
        ward = ward_of(form.area) if ward_of else ""
        target = ward + form.area.name
        rank = 0 if form.prefix or own_block else 1
        if form.place and (form.prefix != default or ward):
            candidates.append((form.place, target, form.area.name if form.prefix else "", rank))
        for old, exclusion in area_forms.renamed_places(form, city_names, pref):
            candidates.append((old, target, exclusion, rank))
        if not form.place and name:
            # The area that is the town's name (吉井町, 厚田): the old area named like the town
            # or its stem (吉井町大字吉井, 厚田村大字厚田村) becomes it.
            for old in {name, area_forms.stem(name)} - {"", form.area.name}:
                candidates.append((old, target, form.area.name if old in form.area.name else "", rank))
    # The places of the rules, each with the word that keeps it off an address, if any.
    places = {(c[0], c[2]) for c in candidates}
    for form, own in zip(forms, pure):
        # An area of the default form whose place holds another rule's place, or the default
        # itself (蒲江浦 of 蒲江町: the default sub-rule stays off a place that already shows it).
        # An area of the default form whose place another rule takes gets its rule too: the
        # two become alternatives.
        if form.place and not ward_of and form.prefix == default and (
                any(p in form.place and not (x and x in form.place) for p, x in places)
                or (default and default in form.place)):
            candidates.append((form.place, form.area.name, form.area.name if form.prefix else "",
                               0 if form.prefix or own else 1))
    best_rank = {}
    for place, _, _, rank in candidates:
        best_rank[place] = min(rank, best_rank.get(place, rank))
    rules = {(place, target, exclusion) for place, target, exclusion, rank in candidates
             if rank == best_rank[place] and shift_jis_safe(place + target)}
    # Where one place has several forms, the one that carries a name is applied, the others offered.
    return sorted(rules, key=lambda r: (-len(r[0]), r[0], r[1] == r[0], r[1]))


def add_collision_exclusions(records):
    """A record rewrites every row that holds its second old name. Rows of other places that
    hold the former name are kept away from it: a longer old name around it (上平村 for 平村),
    the same name in another county (宍粟郡一宮町 for 津名郡一宮町) and what another record
    wrote that contains it (三次市三和町 for 神石郡三和町), unless that is the record's own
    old names, which a chain of changes takes further."""
    by_pref = defaultdict(list)
    for record in records:
        if record.is_merger:
            by_pref[record.pref].append(record)
    for group in by_pref.values():
        for record in group:
            name, own_old, own_result = record.name, record.old2, record.result()
            words = []
            for other in group:
                if other.name == name and other.county == record.county:
                    continue  # the record's twin for the other way of writing the same place
                if name in other.name and other.name != name:
                    words.append(other.name)
                elif other.name == name and other.county != record.county and other.county:
                    words.append(other.county + other.name)
                result = other.result()
                # A result that holds this record's own old names is one it must take further.
                if name in result and result != own_result and own_old not in result:
                    words.append(result)
            words = [w for w in dict.fromkeys(words) if w not in own_old and w not in record.exclusions]
            record.exclusions = record.exclusions + words


def ambiguous_without_county(records):
    """Names of towns or villages that two counties of one prefecture had: written without
    the county, the address does not say which one it is."""
    counties = defaultdict(set)
    for record in records:
        if record.is_merger and record.county:
            counties[(record.pref, record.name)].add(record.county)
    # A town that only moved to another county is one place under two county names.
    moved = {(r.pref, r.name, r.successor[: -len(r.name)]) for r in records
             if r.is_merger and r.county and r.successor.endswith("郡" + r.name)}
    ambiguous = set()
    for (pref, name), found in counties.items():
        places = {c for c in found if (pref, name, c) not in moved}
        if len(places) > 1:
            ambiguous.add((pref, name))
    return ambiguous


def current_places(postal):
    """Today's addresses of each prefecture as the records meet them: (municipality with its
    county, municipality without it, town area), the town area empty for the municipality alone."""
    places = defaultdict(list)
    for (pref, city), areas in postal.areas.items():
        bare = re.sub(r"^.+?郡(?=.+[町村]$)", "", city)
        places[pref].append((city, bare, ""))
        places[pref].extend((city, bare, a.name) for a in areas)
    for (pref, city) in postal.not_listed_codes:
        if (pref, city) not in postal.areas:
            places[pref].append((city, re.sub(r"^.+?郡(?=.+[町村]$)", "", city), ""))
    return places


def keep_off_current_places(records, places, undecided):
    """No record may change an address of today. Where a record's old name stands inside a
    place of today, the place's word that holds it becomes an exclusion word (東栄町 for 栄町,
    山陽小野田市 for 小野田市); where today's place begins with the old name itself (岡山市北区旭町
    for 旭町), the record asks for the old name right after the prefecture."""
    for record in records:
        if not record.old2 or record.pref not in places:
            continue
        for attempt in range(2):
            hits = list(_current_hits(record, places[record.pref]))
            words, blocked = [], False
            for head, area in hits:
                word = _place_word(record.old2, head, area)
                if word is None:
                    blocked = True
                elif word not in words:
                    words.append(word)
            if blocked and record.split:
                # The name stands first in a place of today: the record for the town without its
                # county asks for the prefecture before it, so rows of the town without its county
                # would reach this one, which must not take the town away from them.
                record.dropped = True
                break
            if blocked and attempt == 0 and not record.old2.startswith(record.pref):
                # Try again with the narrower name; the prefecture it asks for is written back.
                record.old2 = record.pref + record.old2
                record.new2 = (record.new_pref or record.pref) + record.new2
                record.new_pref = ""
                continue
            if blocked:
                undecided.append(f"{record.source}: {record.old2} stands in a place of today that no word can keep apart")
            record.exclusions = record.exclusions + words
            break


def _current_hits(record, places):
    """Today's addresses (as prefecture and municipality, town area) that the record would change."""
    seen = set()
    for city, bare, area in places:
        for head in {record.pref + city, record.pref + bare}:
            if (head, area) in seen:
                continue
            seen.add((head, area))
            joined = head + area
            if record.old2 not in joined or record.guards(joined):
                continue
            if any(w and (w in head or w in area) for w in record.exclusions):
                continue
            yield head, area


def _place_word(old, head, area):
    """The shortest word of a place of today that holds the old name and that no address of
    the old place holds: within the town area, or the municipality; None when the old name is
    the whole of it (the place begins with the old name)."""
    if old in area:
        word = area[: area.index(old) + len(old)]
        return word if word != old else None
    if old in head:
        municipality = head[head.index(old):] if head.index(old) > 0 else head
        # The municipality's name from its start: what the old name sits in.
        for start in range(head.index(old), -1, -1):
            if head[start - 1: start] in ("県", "都", "府", "道", "郡", "市", "区") or start == 0:
                municipality = head[start:]
                break
        return municipality if municipality != old else None
    return None


def ward_rules(city, areas, trace):
    """Sub-rules that put the ward before each place of a designated city: the place is the
    town area without the former name, longest first so that a longer name wins; a place in
    several wards gets one rule per ward, which the user sees as alternatives."""
    rules = set()
    for area in areas:
        place = area.name[len(trace):]
        if place:
            rules.add((place, area.city[len(city):] + trace + place))
    return sorted(rules, key=lambda r: (-len(r[0]), r[0], r[1]))


def _order_same_day(changes):
    """Same-day changes in an order where a change comes before the one that takes its result
    further (三好町 -> みよし町 before みよし町 -> みよし市)."""
    ordered = list(changes)
    moved = True
    while moved:
        moved = False
        for i in range(len(ordered)):
            for j in range(i + 1, len(ordered)):
                a, b = ordered[i], ordered[j]
                if a.date == b.date and (b.new.code, b.new.name) == (a.old.code, a.old.name) and b is not a:
                    ordered.insert(i, ordered.pop(j))
                    moved = True
                    break
            if moved:
                break
    return ordered


def _postal_counties(data_dir, postal):
    """County of a town or village by (prefecture, name, code) from today's postal data and
    by (prefecture, name) from the postal service's list of changes."""
    counties = {}
    for code, cities in postal.cities_by_code.items():
        for pref, city in cities:
            m = re.fullmatch(r"(.+?郡)(.+[町村])", city)
            if m:
                counties[(pref, m.group(2), code)] = m.group(1)
    seen = defaultdict(set)
    for path in sorted(glob.glob(os.path.join(data_dir, "merged-town-names", "*.csv"))):
        with open(path, encoding="utf-8", newline="") as f:
            for row in csv.DictReader(f):
                for text in (row["変更前"], row["変更後"]):
                    m = re.fullmatch(r"(.+?郡)([^（(]+[町村])(?:[（(].*)?", text)
                    if m:
                        seen[(row["都道府県"], m.group(2))].add(m.group(1))
    for key, values in seen.items():
        if len(values) == 1:
            counties.setdefault(key, next(iter(values)))
    return counties


def _county_moves(data_dir):
    """(prefecture, old county and town, new county and town, date) of the towns that the
    postal service's list of changes shows moving to another county under the same name."""
    moves = set()
    for path in sorted(glob.glob(os.path.join(data_dir, "merged-town-names", "*.csv"))):
        with open(path, encoding="utf-8", newline="") as f:
            for row in csv.DictReader(f):
                old = re.fullmatch(r"(.+?郡)(.+[町村])", row["変更前"])
                new = re.fullmatch(r"(.+?郡)(.+[町村])", row["変更後"])
                date = re.fullmatch(r"平成(\d+)年(\d+)月(\d+)日?", row["変更日"])
                if old and new and date and old.group(2) == new.group(2) and old.group(1) != new.group(1):
                    year, month, day = (int(g) for g in date.groups())
                    moves.add((row["都道府県"], row["変更前"], row["変更後"], f"{year + 1988}-{month:02d}-{day:02d}"))
    return sorted(moves)


def _ward_names(path):
    """Every ward a designated city has had: (prefecture, city) -> {city + ward}."""
    wards = defaultdict(set)
    with open(path, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            parent, name = row["政令市・郡・支庁・振興局等"], row["市区町村"]
            if parent.endswith("市") and name.endswith("区"):
                wards[(row["都道府県"], parent)].add(parent + name)
    return wards
