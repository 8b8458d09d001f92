#!/usr/bin/env python3
"""Runs every session example of docs/protocol.md against the library and compares what the
library sends back (events and replies, in order) with what the document shows.

A checked example is an xml code block that starts with a session comment:

    <!-- session sysfs="sysfs-ps2" environment="diagscd" lang="de" -->
    <!-- host sends -->      a command, run through ExecuteXMLCommand
    <!-- event -->           an event the callback receives
    <!-- host answers -->    the callback's reply to the prompt before it
    <!-- reply -->           the command's reply

With lang, the translator is started for that language, with the dictionaries and error maps
of examples/ in the current directory; faultChecks="1" is passed on in the configuration
given to Initialize. Each example runs in a fresh process. Times, test times and processor numbers vary from run
to run and are compared as placeholders.

    protocol_examples_test.py LIBRARY DOCUMENT FIXTURES [--show]
"""
import ctypes
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- (session.*|host sends|event|host answers|reply) -->$")
SETTING = re.compile(r'(\w+)="([^"]*)"')
VARYING = [
    (re.compile(r'\btime="[^"]*"'), 'time="..."'),
    (re.compile(r'\btestTime="[^"]*"'), 'testTime="..."'),
    (re.compile(r"Ran on CPU \d+"), "Ran on CPU N"),
]


def examples(document):
    """Yields (line number, settings, [(kind, text)]) for each session block."""
    lines = open(document, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        if lines[i].strip() == "```xml" and i + 1 < len(lines):
            match = MARKER.match(lines[i + 1].strip())
            if match and match.group(1).startswith("session"):
                start, settings, parts = i + 1, dict(SETTING.findall(match.group(1))), []
                i += 2
                while lines[i].strip() != "```":
                    marker = MARKER.match(lines[i].strip())
                    if marker:
                        parts.append([marker.group(1), []])
                    elif parts:
                        parts[-1][1].append(lines[i])
                    i += 1
                yield start + 1, settings, [(k, "\n".join(t).strip()) for k, t in parts]
        i += 1


def normalized(text):
    text = "\n".join(line.rstrip() for line in text.strip().split("\n"))
    for pattern, placeholder in VARYING:
        text = pattern.sub(placeholder, text)
    return text


def run_session(library_path, parts, language, config):
    """In this (fresh) process: what the library sends back for the block's inputs."""
    library = ctypes.CDLL(library_path)
    library.Initialize.argtypes = [ctypes.c_char_p]
    library.ExecuteXMLCommand.argtypes = [ctypes.c_char_p]
    library.ExecuteXMLCommand.restype = ctypes.c_void_p
    library.SetCallback.restype = ctypes.c_void_p
    library.MdaAlloc.argtypes = [ctypes.c_uint64]
    library.MdaAlloc.restype = ctypes.c_void_p
    callback_type = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_char_p)
    library.SetCallback.argtypes = [callback_type]

    answers = [text for kind, text in parts if kind == "host answers"]
    received = []

    def on_event(event):
        received.append(("event", event.decode("utf-8", "replace")))
        if not event.startswith(b"<diagPrompt") or not answers:
            return None
        answer = answers.pop(0).encode("utf-8") + b"\0"
        reply = library.MdaAlloc(len(answer))
        ctypes.memmove(reply, answer, len(answer))
        return reply

    callback = callback_type(on_event)
    if language:
        library.InitializeTCTranslator.argtypes = [ctypes.c_char_p]
        library.InitializeTCTranslator(language.encode("utf-8"))
    library.Initialize(config.encode("utf-8"))
    library.SetCallback(callback)
    library.FreeLastSetCallbackResult()
    for kind, text in parts:
        if kind == "host sends":
            reply = library.ExecuteXMLCommand(text.encode("utf-8"))
            received.append(("reply", ctypes.string_at(reply).decode("utf-8", "replace")))
            library.FreeLastExecuteXMLCommandResult()
    library.Uninitialize(None)
    return received


def check(library_path, document, fixtures, show):
    failures = 0
    count = 0
    examples_dir = os.path.join(os.path.dirname(os.path.abspath(document)), "..", "examples")
    for line, settings, parts in examples(document):
        count += 1
        environment = dict(os.environ)
        environment.pop("DISPLAY", None)
        environment.pop("KESTRIX_CD", None)
        environment.pop("VORPEL", None)
        environment["DURIZER_SYSFS_ROOT"] = os.path.join(fixtures, settings.get("sysfs", "none"))
        place = settings.get("environment", "online")
        if place == "diagscd":
            environment["KESTRIX_CD"] = "1"
        elif place == "vorpel":
            environment["VORPEL"] = "1"
        language = settings.get("lang", "")
        config = '<config component="durizer.so"/>'
        if settings.get("faultChecks") == "1":
            config = '<config component="durizer.so" faultChecks="1"/>'
        with tempfile.TemporaryDirectory() as directory:
            if language:
                for name in os.listdir(examples_dir):
                    if name.endswith(".xml"):
                        shutil.copy(os.path.join(examples_dir, name), directory)
            child = subprocess.run(
                [sys.executable, __file__, "--session", library_path, language, config],
                input=json.dumps(parts), capture_output=True, text=True, cwd=directory,
                env=environment, timeout=120)
        if child.returncode != 0:
            print(f"{document}:{line}: the session failed:\n{child.stderr}")
            failures += 1
            continue
        actual = [(kind, text) for kind, text in json.loads(child.stdout)]
        expected = [(k, t) for k, t in parts if k in ("event", "reply")]
        if show:
            for kind, text in actual:
                print(f"<!-- {kind} -->\n{text.strip()}")
            print("-----")
        if [(k, normalized(t)) for k, t in actual] != [(k, normalized(t)) for k, t in expected]:
            failures += 1
            print(f"{document}:{line}: the library answered otherwise:")
            for kind, text in actual:
                print(f"  <!-- {kind} -->\n  " + text.strip().replace("\n", "\n  "))
    print(f"protocol examples: {count} checked, {failures} differ")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--session":
        parts = [tuple(p) for p in json.loads(sys.stdin.read())]
        print(json.dumps(run_session(sys.argv[2], parts, sys.argv[3], sys.argv[4])))
        sys.exit(0)
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1], sys.argv[2], sys.argv[3], "--show" in sys.argv[4:]))
