#!/usr/bin/env python3
"""Every QML block in the README and in docs/ quotes a file word for word:
the line before its fence names the file (<!-- docs/qml/departures.qml -->),
which the QML tests load and run and qmllint checks. A block without such a
line, one that no longer matches its file, or a file that tests/qml/tst_docs.qml
does not load, fails.

    quoted_snippets.py SOURCE_DIR"""

import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
marker = re.compile(r"^<!-- (\S+\.qml) -->$")
faults = []
quoted = 0
# tst_docs.qml names each file it loads, relative to docs/qml/.
loaded = set(re.findall(r'file: "([^"]+)"', (root / "tests/qml/tst_docs.qml").read_text(encoding="utf-8")))
for md in [root / "README.md", *sorted((root / "docs").glob("*.md"))]:
    lines = md.read_text(encoding="utf-8").splitlines()
    for i, line in enumerate(lines):
        if line.strip() != "```qml":
            continue
        end = next((j for j in range(i + 1, len(lines)) if lines[j].strip() == "```"), len(lines))
        block = "\n".join(lines[i + 1:end])
        named = marker.match(lines[i - 1]) if i > 0 else None
        where = f"{md.relative_to(root)}:{i + 1}"
        if not named:
            faults.append(f"{where}: a QML block that quotes no file (put <!-- docs/qml/name.qml --> before it)")
            continue
        source = root / named.group(1)
        if not source.is_file():
            faults.append(f"{where}: quotes {named.group(1)}, which does not exist")
        elif source.read_text(encoding="utf-8").rstrip("\n") != block:
            faults.append(f"{where}: does not quote {named.group(1)} as it stands")
        elif source.parent.resolve() != (root / "docs/qml").resolve() or source.name not in loaded:
            faults.append(f"{where}: quotes {named.group(1)}, which tests/qml/tst_docs.qml does not load")
        else:
            quoted += 1
for fault in faults:
    print(fault, file=sys.stderr)
print(f"{quoted} QML blocks quote their files")
sys.exit(1 if faults or not quoted else 0)
