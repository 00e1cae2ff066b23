#!/usr/bin/python3
"""Writes docs/task-jobs.md, the page of the task server's job types.

    scripts/task_jobs_page.py [--program build/release/qx_task_info]
                              [--info TaskSrv_Info.txt --reference task-reference.json]
                              [-o docs/task-jobs.md]

The page comes from these sources and from nothing else, so that it cannot
drift from the program:

- the reference of every job type, task-reference.json, which the small
  program qx_task_info (scripts/task_info.cpp, built with the program)
  writes from the job types' attribute tables: what the job type does, and
  per attribute its key, whether a task variable may stand for it, its data
  type, default, unit, the values it takes with their meaning and what it
  does; the row sections it reads and the files it writes;
- the task server's self-description TaskSrv_Info.txt, written by the same
  program: for the job types that describe themselves, their block (the
  program's own German descriptions, groups and value lists);
- the job sections of the task files of examples/ and tests/e2e/, which
  the end-to-end tests run: the first job of each type is the page's
  working example of that type.

The script fails, naming them, when a job type or an attribute row has no
description. --info and --reference read files written before in place of
running the program. The job types and their order are those of the task
server's keyword table (postproc/task_server/job_types.h).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Installed beside the program (as quelix-task-jobs-page), the script has no
# source tree around it: it runs quelix-task-info from its own folder, takes
# the job types in the order of the self-description and shows no examples.
INSTALLED = not os.path.isfile(os.path.join(ROOT, "postproc/task_server/job_types.h"))


def read_info(path):
    """Job type -> (description, [attribute fields], {list name: [(label, code)]})."""
    jobs = {}
    lists = {}
    current = None
    in_list = None
    for line in open(path, encoding="cp1252").read().splitlines():
        if line == "JOBSTART":
            current = {"description": "", "attributes": []}
            in_list = None
        elif line.startswith("JOBNAME="):
            jobs[line[8:]] = current
        elif line.startswith("Description=") and current is not None and in_list is None:
            current["description"] = line[12:]
        elif line.startswith("{") and line.endswith("}"):
            in_list = line[1:-1]
            lists[in_list] = []
        elif line in ("STOP", "JOBEND"):
            in_list = None
        elif in_list is not None and "|" in line:
            lists[in_list].append(tuple(line.split("|", 1)))
        elif current is not None and line.count("|") == 6:
            current["attributes"].append(line.split("|"))
    return jobs, lists


# Folders whose task files run their jobs on faulty input on purpose: no
# working example comes from them.
FAULTY_INPUT = ("tests/e2e/series_dates", "tests/e2e/task_mistakes")


def task_files():
    for top in ("examples", "tests/e2e"):
        for folder, dirs, files in sorted(os.walk(os.path.join(ROOT, top))):
            dirs.sort()
            if os.path.relpath(folder, ROOT) in FAULTY_INPUT:
                continue
            for name in sorted(files):
                if name.lower().endswith(".tsk"):
                    yield os.path.join(folder, name)


def example_jobs():
    """Job type -> (task file relative to the repository, job line, section lines)."""
    found = {}
    if INSTALLED:
        return found
    job_line = re.compile(r"^\d+;[01];\d+;([^;]+);([A-Z0-9_]+);")
    for path in task_files():
        lines = open(path, encoding="cp1252").read().splitlines()
        sections = {}
        name = None
        for line in lines:
            if line.startswith("[") and line.rstrip().endswith("]"):
                name = line.strip()[1:-1]
                sections[name] = []
            elif name is not None:
                sections[name].append(line)
        for line in lines:
            m = job_line.match(line)
            if not m or m.group(2) in found or m.group(1) not in sections:
                continue
            body = [l for l in sections[m.group(1)] if l.strip()]
            found[m.group(2)] = (os.path.relpath(path, ROOT), line, "[" + m.group(1) + "]", body)
    return found


def cell(text):
    return text.replace("|", "\\|").replace("\n", " ") if text else ""


def values_cell(text):
    """One "<value>: <meaning>" per line -> "`value`: meaning" entries in one cell."""
    out = []
    for line in text.split("\n"):
        if not line.strip():
            continue
        value, sep, meaning = line.partition(": ")
        out.append(f"`{cell(value)}`: {cell(meaning)}" if sep else cell(line))
    return "<br>".join(out)


def missing_descriptions(reference):
    """The job types and rows without a description."""
    missing = []
    for job in reference:
        k = job["keyword"]
        if not job["has_reference"]:
            missing.append(f"{k}: the job type has no reference")
            continue
        if not job["summary"].strip():
            missing.append(f"{k}: no summary of what the job type does")
        if not job["rows"]:
            missing.append(f"{k}: no attribute rows")
        for row in job["rows"]:
            if not row["doc"].strip():
                missing.append(f"{k}: attribute {row['key']} has no description")
        for entry in job["sections"] + job["outputs"]:
            if not entry["text"].strip():
                missing.append(f"{k}: {entry['name']} has no description")
    return missing


INTRO = [
    "A job of a task file is a line of its job list (`ID;Active;RUNMODE;Identifier;Job-Type;Description`)",
    "and a section named after its identifier that holds its attributes, one `Key=value` line each",
    "([task-files](input-files/task-files.md) describes the task file around them). For every job type the",
    "page says what it does and gives a table of every attribute it reads: the key; `%n` where a task",
    "variable may stand for its value (`yes`), where only a literal is taken (`-`); its data type (a list",
    "is several values in one line); its default, what a job that leaves the key out gets (`required`: a",
    "job without the key fails); its unit; the values it takes, each with its meaning (empty where any",
    "value of its type is taken as it stands); and what it does. Below the table stand the sections of",
    "rows the job reads beside its attributes and the files it writes. A job type that describes itself",
    "also shows its block of the self-description file `TaskSrv_Info.txt` (the program's own German",
    "descriptions, groups and value lists). Each example is a job of a task file that the end-to-end tests",
    "run, copied from the file it names. The header information of a binary series that several jobs read",
    "and write (`.BININFO`) is described in [header-information](input-files/header-information.md), the",
    "format words of EXPORT's `OutputFormat` in [export-formats](export-formats.md).",
]


def page(reference, jobs, lists, examples):
    keywords = [j["keyword"] for j in reference]
    out = ["# The job types of the task server", "",
           "<!-- Written by scripts/task_jobs_page.py from the program's job-type reference and self-description",
           "     and the task files of examples/ and tests/e2e/; a test fails when the page and the program",
           "     differ or an attribute has no description. -->", ""] + INTRO + [""]
    out.append("| job type | what it does | example from |")
    out.append("|---|---|---|")
    for job in reference:
        k = job["keyword"]
        ex = examples.get(k)
        first = job["summary"].split(". ")[0].rstrip(".")
        out.append(f"| [{k}](#{k.lower()}) | {cell(first)} | {'`' + ex[0] + '`' if ex else '-'} |")
    out.append("")
    for ref in reference:
        k = ref["keyword"]
        out += [f"## {k}", ""]
        if ref["summary"]:
            out += [ref["summary"], ""]
        if ref["rows"]:
            out.append("| attribute | `%n` | type | default | unit | values | what it does |")
            out.append("|---|---|---|---|---|---|---|")
            for r in ref["rows"]:
                default = "required" if r["required"] else cell(r["default"])
                out.append(f"| `{r['key']}` | {'yes' if r['variable'] else '-'} | {cell(r['type'])} | {default} | "
                           f"{cell(r['unit'])} | {values_cell(r['values'])} | {cell(r['doc'])} |")
            out.append("")
        for title, entries in (("Sections of rows", ref["sections"]), ("Files it writes", ref["outputs"])):
            if entries:
                out += [f"{title}:", ""]
                out += [f"- `{e['name']}`: {e['text']}" for e in entries]
                out.append("")
        job = jobs.get(k)
        if job:
            out += [f"Its block of the self-description file (`TaskSrv_Info.txt`): "
                    + (cell(job["description"]) if job["description"] else ""), ""]
            out.append("| attribute | % / N | type | default | values | description | group |")
            out.append("|---|---|---|---|---|---|---|")
            used = []
            for f in job["attributes"]:
                out.append("| `" + f[0] + "` | " + " | ".join(cell(x) for x in f[1:]) + " |")
                if f[4] and f[4] not in used:
                    used.append(f[4])
            out.append("")
            for name in used:
                entries = lists.get(name, [])
                out.append(f"Values of {name}: " + ", ".join(f"`{code}` ({cell(label)})" for label, code in entries)
                           + ".")
                out.append("")
        ex = examples.get(k)
        if ex:
            out += [f"Example (`{ex[0]}`): the job line, then the job's section.", ""]
            out += ["    " + ex[1], "    " + ex[2]] + ["    " + l for l in ex[3]]
            out.append("")
        else:
            out += ["No task file of the project runs a job of this type.", ""]
    return "\n".join(out)


def main():
    p = argparse.ArgumentParser(description="Writes the page of the task server's job types.")
    here = os.path.dirname(os.path.abspath(__file__))
    default_program = (os.path.join(here, "quelix-task-info") if INSTALLED
                       else os.path.join(ROOT, "build", "release", "qx_task_info"))
    p.add_argument("--program", help="qx_task_info (default: " + default_program + ")")
    p.add_argument("--info", help="a TaskSrv_Info.txt written before")
    p.add_argument("--reference", help="a task-reference.json written before (with --info)")
    p.add_argument("-o", "--output", default="task-jobs.md" if INSTALLED else os.path.join(ROOT, "docs", "task-jobs.md"))
    a = p.parse_args()
    if a.info or a.reference:
        if not (a.info and a.reference):
            sys.exit("--info and --reference go together")
        jobs, lists = read_info(a.info)
        reference = json.load(open(a.reference, encoding="utf-8"))
    else:
        program = os.path.abspath(a.program or default_program)
        if not os.path.isfile(program):
            sys.exit(program + " is missing: run make build")
        with tempfile.TemporaryDirectory() as work:
            subprocess.run([program], cwd=work, check=True)
            jobs, lists = read_info(os.path.join(work, "TaskSrv_Info.txt"))
            reference = json.load(open(os.path.join(work, "task-reference.json"), encoding="utf-8"))
    missing = missing_descriptions(reference)
    if missing:
        sys.exit("task_jobs_page: descriptions missing:\n  " + "\n  ".join(missing))
    text = page(reference, jobs, lists, example_jobs())
    with open(a.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
