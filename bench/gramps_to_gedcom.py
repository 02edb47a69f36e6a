#!/usr/bin/env python3
"""Writes a Gramps XML tree (such as Gramps's example.gramps) as GEDCOM 5.5.1,
with what a birthday list reads: names, sex, births, deaths, burials,
marriages, divorces and the links of families. For the tree-cache benchmark.

    gramps_to_gedcom.py example.gramps tree.ged
"""
import gzip
import sys
import xml.etree.ElementTree as ET

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
TAGS = {"Birth": "BIRT", "Death": "DEAT", "Burial": "BURI", "Marriage": "MARR", "Divorce": "DIV"}


def gedcom_date(value):
    parts = [int(p) for p in value.split("-") if p.isdigit()]
    if not parts or parts[0] == 0:
        return None
    year = parts[0]
    month = parts[1] if len(parts) > 1 else 0
    day = parts[2] if len(parts) > 2 else 0
    text = str(year)
    if month:
        text = MONTHS[month - 1] + " " + text
        if day:
            text = str(day) + " " + text
    return text


def main(source, target):
    opener = gzip.open if open(source, "rb").read(2) == b"\x1f\x8b" else open
    with opener(source, "rb") as f:
        root = ET.parse(f).getroot()
    ns = {"g": root.tag[1:].split("}")[0]} if root.tag.startswith("{") else {"g": ""}
    q = (lambda tag: "g:" + tag) if ns["g"] else (lambda tag: tag)

    places = {}
    for place in root.iter(("{%s}" % ns["g"] if ns["g"] else "") + "placeobj"):
        name = place.find(q("pname"), ns)
        title = place.get("title") or (name.get("value") if name is not None else "")
        places[place.get("handle")] = title
    events = {}
    for event in root.iter(("{%s}" % ns["g"] if ns["g"] else "") + "event"):
        kind = event.findtext(q("type"), default="", namespaces=ns)
        date = event.find(q("dateval"), ns)
        place = event.find(q("place"), ns)
        events[event.get("handle")] = (TAGS.get(kind), gedcom_date(date.get("val")) if date is not None else None,
                                       places.get(place.get("hlink")) if place is not None else None)
    ids = {}
    for tag in ("person", "family"):
        for node in root.iter(("{%s}" % ns["g"] if ns["g"] else "") + tag):
            ids[node.get("handle")] = node.get("id")

    out = ["0 HEAD", "1 SOUR gramps_to_gedcom", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8"]

    def write_events(node):
        for ref in node.findall(q("eventref"), ns):
            tag, date, place = events.get(ref.get("hlink"), (None, None, None))
            if tag is None or ref.get("role", "Primary") not in ("Primary", "Family"):
                continue
            out.append("1 " + tag)
            if date:
                out.append("2 DATE " + date)
            if place:
                out.append("2 PLAC " + place)

    for person in root.iter(("{%s}" % ns["g"] if ns["g"] else "") + "person"):
        out.append("0 @%s@ INDI" % person.get("id"))
        name = person.find(q("name"), ns)
        if name is not None:
            first = name.findtext(q("first"), default="", namespaces=ns)
            surname = name.findtext(q("surname"), default="", namespaces=ns)
            out.append("1 NAME %s /%s/" % (first, surname))
        gender = person.findtext(q("gender"), default="U", namespaces=ns)
        out.append("1 SEX " + gender)
        write_events(person)
        for ref in person.findall(q("childof"), ns):
            out.append("1 FAMC @%s@" % ids[ref.get("hlink")])
        for ref in person.findall(q("parentin"), ns):
            out.append("1 FAMS @%s@" % ids[ref.get("hlink")])
    for family in root.iter(("{%s}" % ns["g"] if ns["g"] else "") + "family"):
        out.append("0 @%s@ FAM" % family.get("id"))
        for role, tag in (("father", "HUSB"), ("mother", "WIFE")):
            ref = family.find(q(role), ns)
            if ref is not None:
                out.append("1 %s @%s@" % (tag, ids[ref.get("hlink")]))
        for ref in family.findall(q("childref"), ns):
            out.append("1 CHIL @%s@" % ids[ref.get("hlink")])
        write_events(family)
    out.append("0 TRLR")
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
