"""Compares a Gramps family tree with the GEDCOM file it was imported from.

    gramps_tree_check.py TREE FILE.ged

The tree must hold as many people, families and events as the file, each
record its events, and each event the date the file gives it: a GEDCOM date
as Gramps reads dates (modifier, day, month, year), a date phrase kept in
the date's text. Prints one line per difference and a last line of counts;
exits 1 when there is a difference.
"""

import re
import sys

from gramps.gen.db.utils import open_database
from gramps.gen.lib import Date, EventType

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
EVENTS = {"BIRT": EventType.BIRTH, "CHR": EventType.CHRISTEN, "DEAT": EventType.DEATH,
          "BURI": EventType.BURIAL, "MARR": EventType.MARRIAGE, "DIV": EventType.DIVORCE}
MODIFIERS = {"BEF": Date.MOD_BEFORE, "ABT": Date.MOD_ABOUT, "AFT": Date.MOD_AFTER}


def read_gedcom(path):
    """Each record's events in order: [tag, DATE value or None]."""
    records, current, event = {}, None, None
    counts = {"INDI": 0, "FAM": 0, "events": 0}
    for line in open(path, encoding="utf-8"):
        parts = line.rstrip("\n").split(" ", 2)
        if parts[0] == "0":
            match = re.match(r"0 @([IF])(\d+)@ (INDI|FAM)$", line.rstrip("\n"))
            current = "%s%04d" % (match.group(1), int(match.group(2))) if match else None
            if match:
                records[current] = []
                counts[match.group(3)] += 1
        elif parts[0] == "1" and current:
            event = [parts[1], None] if parts[1] in EVENTS else None
            if event:
                records[current].append(event)
                counts["events"] += 1
        elif parts[0] == "2" and event is not None and parts[1] == "DATE":
            event[1] = parts[2] if len(parts) > 2 else ""
    return records, counts


def expected(value):
    """Modifier, day, month and year of a GEDCOM date."""
    words = value.split()
    modifier = MODIFIERS.get(words[0], Date.MOD_NONE) if words else Date.MOD_NONE
    if words and words[0] in MODIFIERS:
        words.pop(0)
    day = int(words.pop(0)) if len(words) == 3 else 0
    month = MONTHS.index(words.pop(0)) + 1 if len(words) == 2 else 0
    return modifier, day, month, int(words[0])


def main():
    tree, path = sys.argv[1], sys.argv[2]
    records, counts = read_gedcom(path)
    db = open_database(tree, force_unlock=True)
    problems = []
    for what, have, want in (("people", db.get_number_of_people(), counts["INDI"]),
                             ("families", db.get_number_of_families(), counts["FAM"]),
                             ("events", db.get_number_of_events(), counts["events"])):
        if have != want:
            problems.append("%s: %d in the tree, %d in the file" % (what, have, want))
    objects = {p.get_gramps_id(): p for p in db.iter_people()}
    objects.update({f.get_gramps_id(): f for f in db.iter_families()})
    dates = phrases = 0
    for gramps_id, events in records.items():
        record = objects.get(gramps_id)
        if record is None:
            problems.append("%s is not in the tree" % gramps_id)
            continue
        held = [db.get_event_from_handle(ref.ref) for ref in record.get_event_ref_list()]
        for tag, value in events:
            same = [e for e in held if e.get_type() == EVENTS[tag]]
            if not same:
                problems.append("%s has no %s" % (gramps_id, tag))
                continue
            held.remove(same[0])
            date = same[0].get_date_object()
            if value is None:
                if not date.is_empty():
                    problems.append("%s %s gained the date %s" % (gramps_id, tag, date))
                continue
            dates += 1
            if "(" in value:
                phrases += 1
                phrase = value[value.rindex("(") + 1:-1]
                if phrase not in date.get_text():
                    problems.append("%s %s lost its phrase %r: %r" % (gramps_id, tag, value, date.get_text()))
                continue
            have = (date.get_modifier(), date.get_day(), date.get_month(), date.get_year())
            if have != expected(value):
                problems.append("%s %s %r is %s in the tree" % (gramps_id, tag, value, date))
    for problem in problems:
        print(problem)
    print("%d people, %d families, %d events, %d dates of which %d phrases; %d differences"
          % (counts["INDI"], counts["FAM"], counts["events"], dates, phrases, len(problems)))
    return 1 if problems else 0


sys.exit(main())
