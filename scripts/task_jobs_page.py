#!/usr/bin/python3
"""Writes docs/task-jobs.md, the page of the task server's job types.

    scripts/task_jobs_page.py [--program build/release/qx_task_info] [--info TaskSrv_Info.txt]
                              [-o docs/task-jobs.md]

The page comes from two sources and from nothing else, so that it cannot
drift from the program:

- the task server's self-description TaskSrv_Info.txt, which the small
  program qx_task_info (scripts/task_info.cpp, built with the program)
  writes: per job type that describes itself its description and its
  attributes with their kind (% a task variable may stand for it, N a
  literal), data type, default, value list, description and group;
- the job sections of the task files of examples/ and tests/e2e/, which
  the end-to-end tests run: the first job of each type is the page's
  working example of that type.

--info reads a self-description file written before in place of running
the program. The job types and their order are those of the task server's
keyword table (postproc/task_server/job_types.h).
"""
import argparse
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


def job_type_keywords(jobs):
    """The keywords of the job-type table in its order."""
    if INSTALLED:
        return list(jobs)
    text = open(os.path.join(ROOT, "postproc/task_server/job_types.h"), encoding="utf-8").read()
    start = text.index("JOB_TYPE_TRAITS")
    return re.findall(r'\{\s*\d+\s*,\s*"([A-Z0-9_]+) *"', text[start:])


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
    return text.replace("|", "\\|") if text else ""


def page(keywords, jobs, lists, examples):
    out = ["# The job types of the task server", "",
           "<!-- Written by scripts/task_jobs_page.py from the program's self-description and the task files",
           "     of examples/ and tests/e2e/; a test fails when the page and the program differ. -->", "",
           "A job of a task file is a line of its job list (`ID;Active;RUNMODE;Identifier;Job-Type;Description`)",
           "and a section named after its identifier that holds its attributes, one `Key=value` line each",
           "([task-files](input-files/task-files.md) describes the task file around them). The tables below are",
           "the self-description of every job type that describes itself (its `TaskSrv_Info.txt` block): the",
           "attribute's key; `%` where a task variable (`%n`) may stand for its value, `N` where the value is",
           "taken as written; its data type; its default (what a job that leaves the key out gets); the list of",
           "values it takes (below the table); its description and group as the program names them. A job type",
           "that does not describe itself is listed with its working example only. Each example is a job of a",
           "task file that the end-to-end tests run, copied from the file it names. The header information of",
           "a binary series that several jobs read and write (`.BININFO`) is described in",
           "[header-information](input-files/header-information.md), the format words of EXPORT's",
           "`OutputFormat` in [export-formats](export-formats.md).", ""]
    out.append("| job type | describes itself | example from |")
    out.append("|---|---|---|")
    for k in keywords:
        ex = examples.get(k)
        out.append(f"| [{k}](#{k.lower()}) | {'yes' if k in jobs else 'no'} | "
                   f"{'`' + ex[0] + '`' if ex else '-'} |")
    out.append("")
    for k in keywords:
        out += [f"## {k}", ""]
        job = jobs.get(k)
        if job:
            if job["description"]:
                out += [job["description"], ""]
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
        else:
            out += ["This job type does not describe itself: its attributes are those of the example below.", ""]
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
    p.add_argument("-o", "--output", default="task-jobs.md" if INSTALLED else os.path.join(ROOT, "docs", "task-jobs.md"))
    a = p.parse_args()
    if a.info:
        info = a.info
        jobs, lists = read_info(info)
    else:
        program = os.path.abspath(a.program or default_program)
        if not os.path.isfile(program):
            sys.exit(program + " is missing: run make build")
        with tempfile.TemporaryDirectory() as work:
            subprocess.run([program], cwd=work, check=True)
            jobs, lists = read_info(os.path.join(work, "TaskSrv_Info.txt"))
    text = page(job_type_keywords(jobs), jobs, lists, example_jobs())
    with open(a.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
