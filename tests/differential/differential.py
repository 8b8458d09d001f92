#!/usr/bin/env python3
"""The same host sessions through both builds, compared.

Every session runs once through the Linux build (durizer_session_host with libdurizer.so) and
once through the Windows build (durizer_session_host.exe with durizer.dll, under Wine), each
in a fresh process and an empty directory of its own. Compared are the replies and events in
order, the run-environment answers, the debug log (standard error) and every file the session
leaves behind (state files and their damaged copies, failure files). Only what varies by
nature is masked: times, processor numbers and masks, paths, and process and thread ids.

The sessions: every fuzz seed that is a command, a document, a run environment, a state file
or a dictionary; every session example of docs/protocol.md; and a generated set of commands
over the real tags with hostile attributes, in every run environment.

Both builds see the same devices: the saved management answer of tests/fixtures/wmi-ps2 when a
session has devices (the Linux build's sysfs root is an empty directory, so neither finds a USB
mouse), and there is no display, so every pointer test window fails to open in both.

    differential.py --linux-host H --linux-library L --windows-host H --windows-library L
                    --wine RUNNER --source DIR --work DIR [--jobs N]
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys

# Differences that are intended, with the reason; each is taken out before comparing.
INTENDED = [
    ("the failure file is a text file: its line ends are CR LF on Windows", "failure-file"),
    ("the debug log goes through standard error in text mode: CR LF on Windows", "debug-log"),
]

# What varies by nature, masked in replies, events and the log: times, processor numbers and
# masks, process and thread ids. (Paths are masked where the session's own appear.)
VARYING = [
    (re.compile(rb'\btime="[^"]*"'), b'time="<time>"'),
    (re.compile(rb'\btestTime="[^"]*"'), b'testTime="<time>"'),
    (re.compile(rb"\b(on CPU) \d+"), rb"\1 <n>"),
    (re.compile(rb"\b(current (?:process|thread)) [0-9A-F]+"), rb"\1 <id>"),
    (re.compile(rb"\b(thread ID) [0-9A-F]+ value [0-9A-F]+( - [0-9A-F]+)?"), rb"\1 <id> value <mask>"),
    (re.compile(rb"\b(handle=)[0-9a-f]+h"), rb"\1<id>h"),
    (re.compile(rb"\b([Tt]hread) [0-9a-f]+\b( terminated| \.\.\.)"), rb"\1 <id>\2"),
    (re.compile(rb"\b(waiting for thread) [0-9a-f]+\."), rb"\1 <id>."),
]

COMMAND_TAGS = ["catalog", "id", "runTest", "cancelTest", "runDiagnosis", "deviceAction",
                "getDiagVersion", "diagRunBegin", "diagRunEnd"]
HOSTILE_VALUES = [
    "", " ", "mouse0", "MOUSE0", "mouse1", "mouse00", "pointerTest", "POINTERTEST",
    "durizer.so", "con.so", "x.so:y", "a<b.so", "../up.so", "sub\\dir.so", "nul", "1", "0",
    "-1", "5", "6", "99999999999", "0x10", "true", "&amp;&lt;&gt;&quot;&apos;", "&#0;",
    "&#x1F600;", "\u00e4\u00f6\u00fc\u00df", "\u65e5\u672c", "%s%n%x%d", "\t\n",
    "a" * 300, "mouse0 ", "caf\u00e9.so",
]
HOSTILE_ATTRIBUTES = ["device", "test", "component", "retries", "checkUSBMouse", "loop",
                      "recordNum", "superLedTest", "name", "action", "type", "Device", "TEST"]
ENVIRONMENTS = {
    "online": {},
    "diagscd": {"KESTRIX_CD": "1"},
    "vorpel": {"VORPEL": "1"},
    "factory": {"KESTRIX_CD": "1"},  # with diagconfig.xml holding <factory/>
}
FACTORY_CONFIG = b"<diagconfig><factory/><mode surveyOnly=\"1\" envior=\"factory\"/></diagconfig>"


class Session:
    def __init__(self, name, records, files=None, environment="online", devices=True):
        self.name = name
        self.records = records  # [(kind, bytes)]
        self.files = dict(files or {})
        self.environment = environment
        self.devices = devices
        if environment == "factory":
            self.files.setdefault("diagconfig.xml", FACTORY_CONFIG)

    def commands(self):
        return sum(1 for kind, _ in self.records if kind == "command")


def record_bytes(records):
    out = bytearray()
    for kind, text in records:
        out += kind.encode() + b" " + str(len(text)).encode() + b"\n" + text + b"\n"
    return bytes(out)


def plain_session(name, commands, environment="online", debug=False, files=None, lang=None,
                  answers=(), state=None):
    config = b'<config component="durizer.so"'
    if debug:
        config += b' debugEnabled="1"'
    if state:
        config += b' persistentFilename="' + state.encode() + b'"'
    config += b"/>"
    records = []
    if lang:
        records.append(("lang", lang.encode()))
    records += [("init", config), ("callback", b""), ("environment", b"")]
    records += [("answer", answer) for answer in answers]
    records += [("command", command) for command in commands]
    records += [("failure", b"durizer.so"), ("failure", b"con.so")]
    records.append(("uninit", config) if state else ("uninit-null", b""))
    records.append(("environment", b""))
    return Session(name, records, files, environment)


# ---- the sessions


def seed_sessions(source):
    seeds = os.path.join(source, "fuzz", "seeds")
    sessions = []

    def each(harness):
        folder = os.path.join(seeds, harness)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as seed:
                yield name, seed.read()

    for harness in ("fuzz_command", "fuzz_xml_parser"):
        for name, text in each(harness):
            for environment in ("online", "factory"):
                sessions.append(plain_session(f"{harness}/{name}/{environment}",
                                              [b"<id/>", text.split(b"\0")[0]], environment,
                                              debug=environment == "factory"))
    for name, text in each("fuzz_xml_query"):
        document = b"\n".join(text.split(b"\n")[2:])
        sessions.append(plain_session(f"fuzz_xml_query/{name}", [document.split(b"\0")[0]]))
    for name, text in each("fuzz_diagconfig"):
        for environment in ("online", "diagscd", "vorpel"):
            sessions.append(plain_session(f"fuzz_diagconfig/{name}/{environment}",
                                          [b"<id/>", b"<catalog/>"], environment, debug=True,
                                          files={"diagconfig.xml": text}))
    for name, text in each("fuzz_state_file"):
        sessions.append(plain_session(f"fuzz_state_file/{name}", [b"<catalog/>"], "diagscd",
                                      debug=True, files={"state.bin": text}, state="state.bin"))
    for name, text in each("fuzz_translator"):
        dictionary, _, error_map = text.partition(b"\0")
        files = {"sdl.xx.xml": dictionary, "sdl.err.xml": error_map,
                 "durizer.xx.xml": dictionary, "durizer.err.xml": error_map}
        sessions.append(plain_session(
            f"fuzz_translator/{name}",
            [b"<catalog/>", b"<id/>", b'<runTest device="mouse0" test="pointerTest"/>',
             b'<runTest device="nosuch" test="pointerTest"/>', b"<nosuch/>"],
            "diagscd", debug=True, files=files, lang="xx"))
    return sessions


def protocol_sessions(source):
    sys.path.insert(0, os.path.join(source, "tests", "embedding"))
    from protocol_examples_test import examples  # the examples as the protocol test reads them

    document = os.path.join(source, "docs", "protocol.md")
    examples_dir = os.path.join(source, "examples")
    sessions = []
    for line, settings, parts in examples(document):
        files = {}
        lang = settings.get("lang")
        if lang:
            for name in sorted(os.listdir(examples_dir)):
                if name.endswith(".xml"):
                    with open(os.path.join(examples_dir, name), "rb") as f:
                        files[name] = f.read()
        session = plain_session(
            f"protocol.md:{line}",
            [text.encode() for kind, text in parts if kind == "host sends"],
            settings.get("environment", "online"), files=files, lang=lang,
            answers=[text.encode() for kind, text in parts if kind == "host answers"])
        session.devices = "sysfs" in settings
        sessions.append(session)
    return sessions


def hostile_command(rng):
    tag = rng.choice(COMMAND_TAGS + ["nosuch", "RUNTEST", "Catalog", "id "])
    attributes = []
    for _ in range(rng.randrange(0, 5)):
        name = rng.choice(HOSTILE_ATTRIBUTES)
        value = rng.choice(HOSTILE_VALUES)
        attributes.append(f'{name}="{value}"')
    if tag in ("runTest", "cancelTest", "RUNTEST") and rng.random() < 0.6:
        attributes += ['device="mouse0"', 'test="pointerTest"', 'retries="0"']
    body = ""
    if tag in ("diagRunBegin", "diagRunEnd") or rng.random() < 0.1:
        body = rng.choice(["<diagRun/>", '<diagRun id="1">x</diagRun>', "text", "<a><b/></a>",
                           "<!-- c -->", "<![CDATA[<x>]]>"])
    text = f"<{tag} " + " ".join(attributes) + (f">{body}</{tag.strip()}>" if body else "/>")
    if rng.random() < 0.05:
        text = text[: rng.randrange(1, len(text))]  # cut short
    return text.encode("utf-8")


def generated_sessions(count, per_session):
    rng = random.Random(25)
    sessions = []
    for number in range(count):
        environment = list(ENVIRONMENTS)[number % len(ENVIRONMENTS)]
        commands = [b"<id/>"] + [hostile_command(rng) for _ in range(per_session)]
        session = plain_session(f"generated/{number}/{environment}", commands, environment,
                                debug=number % 3 == 0)
        session.devices = number % 5 != 4
        sessions.append(session)
    return sessions


# ---- running and comparing


def run(session, build, arguments, work):
    directory = os.path.join(work, build, session.name.replace("/", "_").replace(":", "_"))
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for name, content in session.files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(content)
    session_file = os.path.join(work, build, "session-" + os.path.basename(directory))
    with open(session_file, "wb") as f:
        f.write(record_bytes(session.records))
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "KESTRIX_CD", "VORPEL", "DURIZER_WMI_ANSWER")}
    environment.update(ENVIRONMENTS[session.environment])
    environment["DURIZER_SYSFS_ROOT"] = arguments.empty_sysfs
    if session.devices:
        environment["DURIZER_WMI_ANSWER"] = arguments.answer
    if build == "linux":
        command = [arguments.linux_host, arguments.linux_library, session_file]
    else:
        command = [arguments.wine, arguments.windows_host, arguments.windows_library,
                   session_file]
    child = subprocess.run(command, cwd=directory, env=environment, capture_output=True,
                           timeout=120)
    left = {}
    for name in sorted(os.listdir(directory)):
        if name not in session.files or open(os.path.join(directory, name), "rb").read() != \
                session.files[name]:
            with open(os.path.join(directory, name), "rb") as f:
                left[name] = f.read()
    return {"status": child.returncode, "out": child.stdout, "log": child.stderr,
            "files": left, "directory": directory}


def transcript(out):
    """The host's output records as text, one "<!-- kind -->" line before each record."""
    lines, at = [], 0
    while at < len(out):
        line_end = out.find(b"\n", at)
        if line_end < 0:
            lines.append(b"<!-- cut short -->\n" + out[at:])
            break
        kind, _, length = out[at:line_end].partition(b" ")
        start = line_end + 1
        end = start + int(length or b"0")
        lines.append(b"<!-- " + kind + b" -->\n" + out[start:end])
        at = end + 1
    return b"\n".join(lines)


def masked(text, arguments, directory):
    for path in (directory, arguments.answer, arguments.empty_sysfs, arguments.source):
        text = text.replace(path.encode(), b"<path>")
    for pattern, placeholder in VARYING:
        text = pattern.sub(placeholder, text)
    return text


def comparable(result, arguments):
    """What is compared, with the intended differences and the varying parts taken out."""
    log = result["log"].replace(b"\r\n", b"\n")  # intended: debug-log
    files = {}
    for name, content in result["files"].items():
        if name.endswith(".failure.version"):
            content = content.replace(b"\r\n", b"\n")  # intended: failure-file
        files[name] = masked(content, arguments, result["directory"])
    return {"status": result["status"],
            "out": masked(transcript(result["out"]), arguments, result["directory"]),
            "log": masked(log, arguments, result["directory"]),
            "files": files}


def first_difference(a, b):
    for key in ("status", "out", "log", "files"):
        if a[key] != b[key]:
            if key == "files":
                names = sorted(set(a["files"]) | set(b["files"]))
                for name in names:
                    if a["files"].get(name) != b["files"].get(name):
                        return (f"file {name}", a["files"].get(name), b["files"].get(name))
            if key == "status":
                return ("exit status", str(a[key]).encode(), str(b[key]).encode())
            left, right = a[key].split(b"\n"), b[key].split(b"\n")
            for i, (x, y) in enumerate(zip(left, right)):
                if x != y:
                    return (f"{key} line {i + 1}", x, y)
            return (f"{key} length", str(len(left)).encode(), str(len(right)).encode())
    return None


def run_under_wine(session, arguments):
    """The Windows run; Wine now and then fails to start a program, which then writes nothing
    at all: such a run, and no other, is made once more, and the output says so."""
    result = run(session, "windows", arguments, arguments.work)
    if result["status"] != 0 and not result["out"] and not result["log"]:
        print(f"Wine did not start the session host for {session.name} (exit status "
              f"{result['status']}, no output at all); running it once more", flush=True)
        result = run(session, "windows", arguments, arguments.work)
    return result


def compare(session, arguments):
    linux = comparable(run(session, "linux", arguments, arguments.work), arguments)
    windows = comparable(run_under_wine(session, arguments), arguments)
    problems = []
    if linux["status"] != 0:
        problems.append(("the Linux session failed", linux["log"][-400:], b""))
    difference = first_difference(linux, windows)
    if difference:
        problems.append(difference)
    return session, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for name in ("--linux-host", "--linux-library", "--windows-host", "--windows-library",
                 "--wine", "--source", "--work"):
        parser.add_argument(name, required=True)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--generated", type=int, default=200)
    parser.add_argument("--per-session", type=int, default=15)
    arguments = parser.parse_args()
    for name in ("linux_host", "linux_library", "windows_host", "windows_library", "wine",
                 "source", "work"):
        setattr(arguments, name, os.path.abspath(getattr(arguments, name)))
    shutil.rmtree(arguments.work, ignore_errors=True)
    os.makedirs(arguments.work)
    arguments.empty_sysfs = os.path.join(arguments.work, "no-sysfs")
    os.makedirs(arguments.empty_sysfs)
    arguments.answer = os.path.join(arguments.source, "tests", "fixtures", "wmi-ps2",
                                    "answer.xml")

    sessions = (seed_sessions(arguments.source) + protocol_sessions(arguments.source) +
                generated_sessions(arguments.generated, arguments.per_session))
    differing = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        for session, problems in pool.map(lambda s: compare(s, arguments), sessions):
            if problems:
                differing.append((session, problems))
    commands = sum(session.commands() for session in sessions)
    for session, problems in differing[:10]:
        print(f"differs: {session.name}")
        for what, linux, windows in problems:
            print(f"  {what}:\n    linux:   {linux!r}\n    windows: {windows!r}")
    intended = "; ".join(reason for reason, _ in INTENDED)
    print(f"differential: {len(sessions)} sessions, {commands} commands, "
          f"{len(differing)} differ (intended and left out: {intended})")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
