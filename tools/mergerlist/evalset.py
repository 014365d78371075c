"""Evaluation sets for the merger list that do not come from the rule that builds it.

Rows have the layout that `mergerlist_check` reads: prefecture, address parts 1-3, expected
address (parts joined), expected prefecture and municipality, class label."""

from sample import HOUSE_NUMBER, spread


def current_rows(postal):
    """Every town area of today's postal data, written as today, once in one column and once
    split after the municipality: the list must leave all of them as they are."""
    rows = []
    for (pref, city), areas in sorted(postal.areas.items()):
        for area in areas:
            address = pref + city + area.name + HOUSE_NUMBER
            rows.append([pref, address, "", "", address, pref + city, "current, one column"])
            rows.append([pref, pref + city, area.name + HOUSE_NUMBER, "", address, pref + city, "current, two columns"])
    for (pref, city) in sorted(set(postal.not_listed_codes) - set(postal.areas)):
        address = pref + city + HOUSE_NUMBER
        rows.append([pref, address, "", "", address, pref + city, "current, one column"])
    return rows


def former_rows(builder, placements, per_former, former_areas):
    """Addresses of merged municipalities written as before the merger, with the address that
    today's postal data give for the same postal code. A former's areas are those of its 1998
    postal-code blocks; only areas whose name does not carry the former name are taken, since
    their name stood the same before (what a carried name looked like before is the very
    question the list must answer, and the postal data cannot say it)."""
    rows = []
    claimed = {}
    for change, final, _ in placements:
        if change.kind != "merger":
            continue
        key = (final.pref, builder.text(final))
        old = change.old
        short = old.name[:-1] if old.name.endswith(("町", "村", "市")) and len(old.name) >= 3 else ""
        mine = former_areas(old.name, short, builder.postal.areas_of(*key))
        for area in mine:
            claimed.setdefault((area.city, area.name), set()).add(old.code)
        yield_rows = []
        for area in mine:
            if area.name.startswith(old.name) or (short and area.name.startswith(short)):
                continue
            yield_rows.append(area)
        county = builder.county(old, fallback=change.new)
        for area in spread(yield_rows, per_former):
            if len(claimed[(area.city, area.name)]) > 1:
                continue
            expected = final.pref + area.city + area.name + HOUSE_NUMBER
            city = final.pref + area.city
            rest = area.name + HOUSE_NUMBER
            rows.append([old.pref, old.pref + county + old.name + rest, "", "", expected, city, "former, with county"])
            rows.append([old.pref, old.pref + county + old.name, rest, "", expected, city, "former, two columns"])
            if county and final.name != old.name:  # (a town that kept its name is right without its county)
                rows.append([old.pref, old.pref + old.name + rest, "", "", expected, city, "former, without county"])
    return rows


def designated_rows(builder, per_city):
    """Addresses of designated cities written without the ward they got later."""
    rows = []
    for designation in builder.designations:
        city = designation.old
        areas = builder.postal.areas_of(city.pref, city.name)
        for area in spread(areas, per_city):
            rows.append([city.pref, city.pref + city.name + area.name + HOUSE_NUMBER, "", "",
                         city.pref + area.city + area.name + HOUSE_NUMBER, city.pref + area.city,
                         "designated city without its ward"])
    return rows

