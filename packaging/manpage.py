#!/usr/bin/env python3
"""Makes a manual page from a program's own usage text, so the page says
what --help says.

    manpage.py TEMPLATE OUTPUT VERSION DATE -- PROGRAM [ARGS...]

runs PROGRAM ARGS --help and fills the roff TEMPLATE's placeholders from what
it prints; the template holds the hand-written sections (files, network, ...).

  @VERSION@, @DATE@  the release and its date
  @SUMMARY@          the usage text's description line (the editor's)
  @SYNOPSIS@         every form of the usage, one per line
  @OPTIONS@          the option list of a Qt-style usage text (the editor's)
  @COMMANDS@         each command of the tool's usage: its forms and its line
  @NOTES@            the tool's usage text after its command list

A placeholder the usage text has nothing for, or one left in the output,
stops the build: a change of the usage text that the page cannot follow is
found when the program is built.
"""
import os
import re
import subprocess
import sys


def roff_text(text):
    """Plain text as roff: backslashes kept, no line read as a request."""
    text = text.replace("\\", "\\e")
    return "\n".join("\\&" + line if line.startswith((".", "'")) else line for line in text.split("\n"))


def roff_command(text):
    """A command line or an option: hyphens as minus signs, so it can be copied."""
    return roff_text(text).replace("-", "\\-")


def usage_text(command):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run(command + ["--help"], capture_output=True, text=True, env=env, check=False)
    if run.returncode != 0:
        sys.exit(f"manpage.py: {' '.join(command)} --help exited with {run.returncode}: {run.stderr}")
    return run.stdout


def parse_tool(text, program):
    """The usage of a tool with commands: 'usage: PROG FORM', '       PROG FORM',
    'commands:', '  NAME     line', then notes."""
    forms, commands, notes = [], [], []
    part = "forms"
    for line in text.rstrip("\n").split("\n"):
        if part == "forms":
            m = re.match(r"^(?:usage:| {6}) " + re.escape(program) + r" (.*)$", line)
            if m:
                forms.append(m.group(1))
                continue
            if line == "commands:":
                part = "commands"
                continue
            part = "notes"
        if part == "commands":
            m = re.match(r"^  (\S+) +(.*)$", line)
            if m:
                commands.append((m.group(1), m.group(2)))
                continue
            part = "notes"
        notes.append(line)
    if not forms or not commands:
        sys.exit(f"manpage.py: the usage of {program} has no forms or no command list")
    return forms, commands, notes


def parse_editor(text):
    """A Qt usage text: 'Usage: PROG [options]', the description, 'Options:' and
    the options, each '  NAMES   description' with continuation lines."""
    lines = text.rstrip("\n").split("\n")
    m = re.match(r"^Usage: \S*?([^/\s]+) (.*)$", lines[0])
    if not m or "Options:" not in lines:
        sys.exit("manpage.py: the editor's usage text has no 'Usage:' line or no options")
    synopsis = [m.group(1) + " " + m.group(2)]
    start = lines.index("Options:")
    summary = " ".join(line.strip() for line in lines[1:start] if line.strip())
    options = []
    for line in lines[start + 1:]:
        m = re.match(r"^  (-\S.*?)(?: {2,}(.*))?$", line)
        if m:
            options.append([m.group(1), m.group(2) or ""])
        elif line.startswith("   ") and options:
            options[-1][1] = (options[-1][1] + " " + line.strip()).strip()
        elif line.strip():
            break  # the end of the option list
    return summary, synopsis, options


def main():
    if "--" not in sys.argv or sys.argv.index("--") != 5:
        sys.exit(__doc__)
    template, output, version, date = sys.argv[1:5]
    command = sys.argv[6:]
    program = os.path.basename(command[0])
    text = usage_text(command)
    fill = {"@VERSION@": roff_text(version), "@DATE@": roff_text(date)}

    if text.startswith("Usage:"):
        summary, synopsis, options = parse_editor(text)
        # "Quillmark: a companion editor ..." names the program once already.
        fill["@SUMMARY@"] = roff_text(re.sub(r"^[^:\s]+: ", "", summary).rstrip("."))
        fill["@SYNOPSIS@"] = "\n.br\n".join(".B " + roff_command(form) for form in synopsis)
        fill["@OPTIONS@"] = "\n".join(f".TP\n.B {roff_command(names)}\n{roff_text(about)}"
                                      for names, about in options)
    else:
        forms, commands, notes = parse_tool(text, program)
        fill["@SYNOPSIS@"] = "\n.br\n".join(".B " + roff_command(program + " " + form) for form in forms)
        blocks = []
        for name, about in commands:
            own = [form for form in forms if form.split(" ")[0] == name]
            if not own:
                sys.exit(f"manpage.py: the command {name} has no usage form")
            blocks.append(".TP\n" + "\n.TQ\n".join(".B " + roff_command(program + " " + form) for form in own) +
                          "\n" + roff_text(about[0].upper() + about[1:]) + ".")
        fill["@COMMANDS@"] = "\n".join(blocks)
        fill["@NOTES@"] = roff_text(" ".join(line.strip() for line in notes if line.strip()))

    with open(template, encoding="utf-8") as f:
        page = f.read()
    for key, value in fill.items():
        page = page.replace(key, value)
    left = sorted(set(re.findall(r"@[A-Z]+@", page)))
    if left:
        sys.exit(f"manpage.py: {template}: nothing in the usage of {program} for {', '.join(left)}")
    with open(output, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
