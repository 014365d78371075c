"""How each of today's town areas writes the former municipality it lay in.

Today's postal data show, area by area, what a merger made of the former name: kept whole
(八尾町福島), as its stem (御津野々口), as a ward-like 区 (吉川区下町) or stem with 町 (宮守町下宮守),
or dropped (篠原). The 1998 postal-code blocks, given out per municipality and kept since,
tie the areas that carry no name to the former they lay in; a block that two formers share
is split by which name each area carries."""

from collections import Counter, defaultdict

NAME_SUFFIXES = ("町", "村", "市")
# Suffixes of old area names that a merger dropped (多良見町化屋名 -> 諫早市多良見町化屋), by
# the prefectures where areas still carry them.
DROPPED_SUFFIXES = {"長崎県": ("名", "免", "郷")}


def stem(name):
    """The former name without its 町, 村 or 市, when two or more characters remain."""
    return name[:-1] if name.endswith(NAME_SUFFIXES) and len(name) >= 3 else ""


# Characters that the official table and addresses write in either form (霞ヶ浦町 and
# 霞ケ浦町, 本耶馬溪町 and 本耶馬渓町).
VARIANTS = (("ヶ", "ケ"), ("溪", "渓"))


def spellings(name):
    """The name and its other spellings, the name first."""
    forms = [name]
    for a, b in VARIANTS:
        forms += [f.replace(a, b) for f in forms if a in f] + [f.replace(b, a) for f in forms if b in f]
    return list(dict.fromkeys(forms))


def prefixes(name):
    """The forms in which today's areas may carry a former name, in any of its spellings,
    longest first."""
    forms = []
    for spelling in spellings(name):
        short = stem(spelling)
        forms.append(spelling)
        if short:
            forms += [short + "区", short + "温泉"]
            if not spelling.endswith("町"):
                forms.append(short + "町")
            forms.append(short)
    return sorted(set(forms), key=lambda f: (-len(f), f))


class AreaForm:
    """One of today's areas as a former municipality's address reaches it: the old area
    name (`place`, empty where the town itself was the area) and the prefix that today's
    area puts before it."""

    __slots__ = ("area", "prefix", "place")

    def __init__(self, area, prefix):
        self.area, self.prefix = area, prefix
        self.place = area.name[len(prefix):]

    def __repr__(self):
        return f"{self.prefix}|{self.place}"


class FormerAreas:
    """The areas of one municipality of today, divided among the formers merged into it."""

    def __init__(self, names, areas):
        self.areas = areas
        self.carrier = {}  # id(area) -> (former name, prefix): the longest prefix of any former
        for area in areas:
            best = None
            for name in names:
                for prefix in prefixes(name):
                    if area.name.startswith(prefix) and (best is None or len(prefix) > len(best[1])):
                        best = (name, prefix)
                        break
            if best:
                self.carrier[id(area)] = best
        self.blocks = defaultdict(set)  # block -> former names carried in it
        for area in areas:
            if id(area) in self.carrier:
                self.blocks[area.code_block()].add(self.carrier[id(area)][0])

    def forms(self, name):
        """The former's areas as AreaForms, and whether each lies in a block of its own:
        those carrying its name, and those carrying no name in its blocks."""
        mine, pure = [], []
        for area in self.areas:
            carried = self.carrier.get(id(area))
            block = area.code_block()
            if carried and carried[0] == name:
                mine.append(AreaForm(area, carried[1]))
                pure.append(True)
            elif not carried and name in self.blocks.get(block, ()):
                mine.append(AreaForm(area, ""))
                pure.append(len(self.blocks[block]) == 1)
        if not mine:
            # No area carries the name (宮城村 in 前橋市): its areas are among those that carry no
            # former's name; they do not vote, but get the rules of renamed areas.
            mine = [AreaForm(a, "") for a in self.areas if id(a) not in self.carrier]
            pure = [False] * len(mine)
        return mine, pure


def default_prefix(forms, pure):
    """The prefix most of the former's areas take: what an area the postal data do not show
    gets. Areas of a shared block that carry no name may be another former's, so they do not
    count; a tie keeps the name off."""
    votes = Counter(f.prefix for f, p in zip(forms, pure) if f.prefix or p)
    if not votes:
        return ""
    best = max(votes.values())
    return "" if votes.get("", 0) == best else min((p for p, v in votes.items() if v == best), key=lambda p: (-len(p), p))


def renamed_places(form, city_names, pref):
    """Old names of an area renamed at the merger, with the exclusion word that keeps the rule
    off an address that already writes today's name: 鼻毛石 for 鼻毛石町 (町 added), 化屋名 for
    化屋 (a suffix dropped). A name that is part of another area of the city is left out, since a
    rule finds its place name anywhere after the municipality."""
    place = form.place
    found = []
    if place.endswith("町") and len(place) >= 3:
        old = place[:-1]
        if old not in city_names and not any(old in n for n in city_names if n != form.area.name):
            found.append((old, place))
    for suffix in DROPPED_SUFFIXES.get(pref, ()):
        if place and not place.endswith(suffix):
            found.append((place + suffix, ""))
    return found
