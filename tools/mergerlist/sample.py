"""A sample of real addresses of merged municipalities, each written as it stood before its
merger, with the address the postal data write today.

Each row: prefecture, old parts 1-3, expected address (all parts joined), expected
municipality (prefecture and municipality), what the row stands for."""

from collections import defaultdict

import estat

HOUSE_NUMBER = "1-1"


def spread(items, count):
    """`count` items spread evenly over a sorted list, so the sample is the same every time."""
    items = sorted(items, key=lambda a: (a.city, a.name))
    if len(items) <= count:
        return items
    step = len(items) / count
    return [items[int(i * step)] for i in range(count)]


def build_sample(builder, placements, per_former):
    postal = builder.postal
    claimed = defaultdict(set)  # final municipality text -> areas that show a former's name
    nameless = defaultdict(list)
    for change, final, placement in placements:
        if change.kind != estat.MERGER:
            continue
        key = (final.pref, builder.text(final))
        if placement.areas:
            claimed[key].update((a.city, a.name) for a in placement.areas)
        else:
            nameless[key].append(change)

    rows = []
    for change, final, placement in placements:
        if change.kind != estat.MERGER:
            continue
        old = change.old
        key = (final.pref, builder.text(final))
        old_part1 = old.pref + builder.county(old, fallback=change.new) + old.name
        if placement.areas and placement.trace:
            areas, trace = [a for a in placement.areas if a.name.startswith(placement.trace)], placement.trace
        elif len(nameless[key]) == 1:
            # The one former whose name is gone: its town areas are those outside the
            # postal district of the municipality that holds it (first three digits).
            core = {c[:3] for c in postal.not_listed_codes.get(key, set())}
            for city in postal.city_texts(*key):
                core |= {c[:3] for c in postal.not_listed_codes.get((final.pref, city), set())}
            areas = [a for a in postal.areas_of(*key)
                     if a.postcode[:3] not in core and (a.city, a.name) not in claimed[key]]
            trace = ""
        else:
            continue
        label = f"sample of former names kept | {change.date} {old_part1} -> {key[1]}"
        for area in spread(areas, per_former):
            rest = area.name[len(trace):]
            rows.append([old.pref, old_part1, rest + HOUSE_NUMBER, "",
                         final.pref + area.city + area.name + HOUSE_NUMBER, final.pref + area.city, label])

    # The designated cities' own town areas, written as they stood before the wards.
    for designation in builder.designations:
        city = designation.old
        key = (city.pref, city.name)
        areas = [a for a in postal.areas_of(*key) if (a.city, a.name) not in claimed[key]]
        for area in spread(areas, per_former * 4):
            rows.append([city.pref, city.pref + city.name, area.name + HOUSE_NUMBER, "",
                         city.pref + area.city + area.name + HOUSE_NUMBER, city.pref + area.city,
                         f"sample of former names kept | {designation.date} {city.pref}{city.name} wards"])
    return rows
