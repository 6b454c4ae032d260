#!/usr/bin/env python3
"""Renders every template of the Home Assistant example with Debian's Jinja
(python3-jinja2), as Home Assistant renders them, with texts that hold a
quote, a backslash and a newline: each JSON payload must parse, and give
the text back as it was.

    home_assistant_templates.py examples/board/home-assistant.yaml"""

import json
import sys

import jinja2
import yaml

TRICKY = 'SAY "HI" \\ NOW\nTWICE'
TEMPERATURE = '21.5 "C'


class Loader(yaml.SafeLoader):
    pass


# Home Assistant's tag for a value kept in secrets.yaml.
Loader.add_constructor("!secret", lambda loader, node: "Bearer secret")


def strings(node, path=""):
    if isinstance(node, dict):
        for key, value in node.items():
            yield from strings(value, f"{path}.{key}" if path else str(key))
    elif isinstance(node, list):
        for i, value in enumerate(node):
            yield from strings(value, f"{path}[{i}]")
    elif isinstance(node, str):
        yield path, node


def texts(value):
    if isinstance(value, dict):
        for v in value.values():
            yield from texts(v)
    elif isinstance(value, list):
        for v in value:
            yield from texts(v)
    elif isinstance(value, str):
        yield value


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as f:
        config = yaml.load(f, Loader=Loader)
    env = jinja2.Environment(undefined=jinja2.StrictUndefined)
    env.globals["states"] = lambda entity: TEMPERATURE
    variables = {"text": TRICKY, "zone": "main"}
    faults = []
    rendered = 0
    for path, source in strings(config):
        if "{{" not in source:
            continue
        try:
            # The fields a script or a service call leaves out are undefined.
            out = env.from_string(source).render(**variables)
        except jinja2.TemplateError as error:
            faults.append(f"{path}: {error}")
            continue
        rendered += 1
        if not path.endswith("payload"):
            continue
        try:
            payload = json.loads(out)
        except json.JSONDecodeError as error:
            faults.append(f"{path}: not JSON once rendered ({error}): {out}")
            continue
        shown = list(texts(payload))
        wanted = TEMPERATURE if "states(" in source else TRICKY
        if not any(wanted in text for text in shown):
            faults.append(f"{path}: the text does not come back whole: {out}")
    if rendered == 0:
        faults.append("no template found")
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"{rendered} templates rendered, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
