"""Evaluation sets for the merger list that do not come from the rule that builds it.

Rows have the layout that `mergerlist_check` reads: prefecture, address parts 1-3, expected
address (parts joined), expected prefecture and municipality, class label."""

from listbuild import SPLIT_BY_HAND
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


def former_rows(builder, placements, per_former):
    """Addresses of merged municipalities written as before the merger, with the address that
    today's postal data give for the same area: the former's areas as the builder divides
    them (its postal-code blocks, split by the name each area carries), the old area being
    today's without the prefix it took. This checks that the list writes what the builder
    decided; it cannot check the decision, which real former addresses do (evidence/)."""
    rows = []
    for change, final, placement in placements:
        if change.kind != "merger" or (change.old.pref, change.old.name) in SPLIT_BY_HAND:
            continue
        old = change.old
        county = builder.county(old, fallback=change.new)
        forms = {(f.area.city, f.area.name): f for f in placement.forms}
        chosen = spread([f.area for f in forms.values()], per_former)
        for area in chosen:
            form = forms[(area.city, area.name)]
            expected = final.pref + area.city + area.name + HOUSE_NUMBER
            city = final.pref + area.city
            rest = form.place + HOUSE_NUMBER
            # The town written alone with its lot: a town whose only area took its name (新町).
            label = "former, the town alone with a lot" if not form.place else None
            if label and len(forms) > 1:
                continue
            rows.append([old.pref, old.pref + county + old.name + rest, "", "", expected, city,
                         label or "former, with county"])
            if label:
                continue
            rows.append([old.pref, old.pref + county + old.name, rest, "", expected, city, "former, two columns"])
            rows.append([old.pref, old.pref + county + old.name + "大字" + rest, "", "", expected, city,
                         "former, 大字 before the area"])
            if county and final.name != old.name:  # (a town that kept its name is right without its county)
                rows.append([old.pref, old.pref + old.name + rest, "", "", expected, city, "former, without county"])
                rows.append([old.pref, old.pref + county, old.name + "大字" + rest, "", expected, city,
                             "former, county and town in two columns"])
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

