#!/usr/bin/env python3
"""Writes the seeds of session_fuzz into fuzz/corpus/session/: sessions that
reach every menu, every destination, both scopes, the search form and the
Run Again menu, over sound and damaged databases. The token numbers are
those of the key table in session_driver.cpp."""

import pathlib

TOKENS = (
    [c for c in "0123456789ABCDEFGHIJYN"]
    + ["Enter", "Esc", "F1", "F2", "Tab", "ShiftTab", "Up", "Down", "Left", "Right", "PgUp", "PgDn",
       "Home", "End", "Backspace", "Space", "Del", "Ins", "CtrlLeft", "CtrlRight", "F10", "CtrlY", "CtrlQ"]
    + ["=C:\\OUT.TXT", "=C:\\PAF\\DATA", "=SMITH", "=John", "=12", "=1950", "=C:\\PAF\\DATA\\NAME2.DAT",
       "=C:\\NOWHERE\\X.TXT", "=C:\\PAF\\DATA\\TEMP.FIL", "=C:\\OUT2.TXT", "=LPT1", "=A:", "=-5", "=99999",
       "=C:\\", "=C:\\PAF\\DATA\\TV.IDX", "=Mary", "=C:\\PAF\\DATA\\", "a"]
)
assert len(TOKENS) == 64
INDEX = {t: i for i, t in enumerate(TOKENS)}

DAMAGES = ["BytePatch", "DeletedChainLoop", "SiblingLoop", "HusbandChainLoop", "WifeChainLoop",
           "NameTreeLoop", "Truncation", "LyingHeader", "LinkPatch", "MemoryFailure", "PrinterFailure", "MissingFile", "BlockedFile", "DiskFull"]


def keys(script):
    out = []
    for word in script.split():
        if word.startswith("="):
            out.append(INDEX[word])
        elif word.startswith("raw:"):
            out += [0xF0, int(word[4:])]
        else:
            out.append(INDEX[word])
    return out


def seed(script, synthetic=False, size=0, seed_byte=0, tail=1, damages=()):
    head = [1 if synthetic else 0, size, seed_byte, tail, len(damages)]
    for kind, *detail in damages:
        head += [DAMAGES.index(kind)] + list(detail)
    return bytes(head + keys(script))


# The options of a batch run, as the batch table of session_driver.cpp
# numbers them; a batch seed's tail byte has its top bit set.
BATCH = [
    "events=all-birthdays", "events=living-birthdays", "events=all-marriages", "events=living-marriages",
    "before=1950", "after=1900", "after=0", "before=0", "married-names", "divorce-marks", "index",
    "identifier=rin", "identifier=id", "identifier=none", "ancestors-of=3", "descendants-of=1",
    "descendants-of=5", "ancestors-of=200", "no-spouses", "margin=0", "margin=99", "format=plain",
    "format=comma-quote", "format=calendar", "format=printer", "format=printer-compressed", "format=ics",
    "format=ics2", "output=@out", "output=-", "within=1", "within=30", "within=366", "encoding=utf-8", "bogus",
    "events=",
]
assert len(BATCH) == 36


def batch(options, synthetic=False, size=0, seed_byte=0, damages=()):
    head = [1 if synthetic else 0, size, seed_byte, 0x81, len(damages)]
    for kind, *detail in damages:
        head += [DAMAGES.index(kind)] + list(detail)
    return bytes(head + [BATCH.index(o) for o in options.split()])


TO_FILE = "C D =C:\\OUT.TXT Enter"
VIEW = "PgDn PgDn PgUp End Home Down Down Up Esc"
SEEDS = {
    "directory-menu": seed("C A D =C:\\NOWHERE\\X.TXT Enter Space D =C:\\PAF\\DATA Enter A A Space C 0", tail=0),
    "directory-missing": seed("Space B Space C 0", tail=3),
    "events-menu": seed("B A B B B C B D B 0 0"),
    "print-options": seed("C A C B C C C D =C:\\OUT.TXT Enter C E =C:\\OUT2.TXT Enter C F =C:\\OUT.TXT Enter "
                          + "C D =C:\\PAF\\DATA\\NAME2.DAT Enter N 0 0"),
    "modifiers": seed("D A =1950 Enter B =12 Enter C D E F A F B F C F 0 G H I J =12 Enter 0 0"),
    "screen-run-again": seed("E " + VIEW + " A A C " + VIEW + " B C C " + VIEW + " D 0"),
    "printer-run": seed("C B E Esc C Esc A C C C Esc 0"),
    "file-runs": seed(TO_FILE + " E A E =C:\\OUT2.TXT Enter C D "
                      + "C F =C:\\OUT.TXT Enter Y E A D =C:\\PAF\\DATA\\NAME2.DAT Enter C 0"),
    "marriages-living-index": seed("B D D D E F C 0 " + TO_FILE + " E D B C E 0"),
    "ancestors-rin": seed("D G 0 " + TO_FILE + " E A =12 Enter N A 3 Enter Y 0"),
    "descendants-rin": seed("D H I 0 " + TO_FILE + " E A 1 Enter Y 0"),
    "search-form": seed("D H 0 " + TO_FILE + " E B =SMITH Tab =John Down Up ShiftTab F2 B =SMITH Enter =John "
                        + "F1 Y 0"),
    "search-typed": seed("B A D G 0 E B raw:115 raw:109 Backspace Backspace =SMITH Left Right Del Ins CtrlLeft CtrlRight "
                         + "Home End Tab =John F1 Y " + VIEW + " 0"),
    "identify-return": seed("D G 0 E 0 E A =99999 Enter Space 0 0"),
    "synthetic-screen": seed("E " + VIEW + " C " + VIEW + " 0", synthetic=True, size=120, seed_byte=7),
    "synthetic-descendants": seed("D H 0 " + TO_FILE + " E A 1 Enter Y 0", synthetic=True, size=60, seed_byte=3),
    "synthetic-marriages-printer": seed("B C C C E 0", synthetic=True, size=170, seed_byte=9),
    "deleted-chain-loop": seed("E Esc 0", damages=[("DeletedChainLoop", 0, 5, 0, 0)]),
    "deleted-marriage-loop": seed("B C E Esc 0", damages=[("DeletedChainLoop", 1, 3, 1, 0)]),
    "sibling-loop": seed("D H 0 " + TO_FILE + " E A 1 Enter Y 0", damages=[("SiblingLoop", 3, 0, 0, 0)]),
    "husband-chain-loop": seed("D H 0 " + TO_FILE + " E A 1 Enter Y 0",
                               damages=[("HusbandChainLoop", 1, 0, 0, 0)]),
    "wife-chain-loop": seed("D G 0 B C " + TO_FILE + " E A 5 Enter Y 0", damages=[("WifeChainLoop", 1, 1, 0, 0)]),
    "name-tree-loop": seed("D G 0 E B =SMITH Enter =John F1 Y 0", damages=[("NameTreeLoop", 7, 0, 0, 1)]),
    "truncated": seed("E " + VIEW + " 0", damages=[("Truncation", 0, 140, 0, 0)]),
    "lying-header": seed("E " + VIEW + " 0", damages=[("LyingHeader", 0, 2, 0, 0)]),
    "lying-marriage-header": seed("B C E Esc 0", damages=[("LyingHeader", 1, 4, 1, 0)]),
    "byte-patches": seed(TO_FILE + " E 0", damages=[("BytePatch", 0, 1, 20, 0xFF), ("BytePatch", 2, 0, 50, 0),
                                                    ("LinkPatch", 2, 0, 10, 6)]),
    "memory-failure": seed("E Esc Space 0", damages=[("MemoryFailure", 0, 0, 0, 0)]),
    "printer-failure": seed("C B E Space Space 0", damages=[("PrinterFailure", 1, 10, 0, 0)]),
    "missing-marriages": seed("E Space Space 0", damages=[("MissingFile", 1, 0, 0, 0)]),
    "missing-names": seed("Space C Space 0", damages=[("MissingFile", 2, 0, 0, 0)]),
    "blocked-work-file": seed("E Space Space E Space Space 0", damages=[("BlockedFile", 0, 0, 0, 0)]),
    "blocked-sorted-file": seed("E Space Space 0", damages=[("BlockedFile", 1, 0, 0, 0)]),
    "blocked-output": seed(TO_FILE + " E Space Space 0", damages=[("BlockedFile", 2, 0, 0, 0)]),
    "blocked-index": seed(TO_FILE + " D E 0 E Space Space 0", damages=[("BlockedFile", 3, 0, 0, 0)]),
    "disk-full": seed(TO_FILE + " D E 0 E Space Space Space 0", damages=[("DiskFull", 0, 0, 200, 0)]),
    "batch-calendar": batch("events=all-marriages divorce-marks format=ics output=@out", synthetic=True, size=5),
    "batch-reminder": batch("within=30 identifier=none encoding=utf-8", synthetic=True, size=9, seed_byte=3),
    "batch-descendants": batch("descendants-of=1 no-spouses index married-names format=printer"),
    "batch-ancestors": batch("events=living-marriages ancestors-of=3 format=calendar output=@out"),
    "batch-damaged": batch("index format=ics", damages=[("NameTreeLoop", 2, 1, 0, 0), ("BytePatch", 0, 1, 7, 9)]),
    "batch-disk-full": batch("index output=@out", synthetic=True, size=12, damages=[("DiskFull", 0, 0, 90, 0)]),
    "batch-refused": batch("bogus index"),
}

folder = pathlib.Path(__file__).resolve().parent / "corpus" / "session"
folder.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (folder / name).write_bytes(data)
