#!/usr/bin/env python3
"""Makes the bash completion of quillmark-cli from the tool's own usage text,
so it knows exactly the commands and options that --help lists.

    completion.py OUTPUT -- PROGRAM [ARGS...]

From each usage form ('show [--json] GAME_DAT', 'scheme load SCHEME_FILE
GAME_DAT [--force]', 'export GAME_DAT [-o FILE]') it takes the command, its
subcommand, its options (an option followed by a name in capitals within the
same brackets takes a value) and its operands. A name with DIR in it completes folders, NAME=VALUE
the option names that the usage's notes list ('NAME is one of a, b, c;'),
ADDRESS and N nothing, every other name a file.
"""
import os
import re
import subprocess
import sys

NOTHING = ("ADDRESS", "N")


def kind_of(name):
    name = name.rstrip(".")
    if name == "NAME=VALUE":
        return "setting"
    if "DIR" in name:
        return "dir"
    if name.split(",")[0] in NOTHING:
        return "none"
    return "file"


def is_name(token):
    return re.fullmatch(r"[A-Z][A-Z_]*(=[A-Z]+)?(,[A-Z_,.]*)?", token) is not None


class Command:
    def __init__(self):
        self.flags = []  # options without a value
        self.valued = {}  # option -> kind of its value
        self.operands = {}  # subcommand ('' for none) -> [kinds], the last one repeated when it ends in '...'
        self.repeats = {}

    def add_form(self, tokens, has_subcommands):
        sub = ""
        if has_subcommands:
            sub = tokens.pop(0)
        kinds, repeat, i = [], False, 0
        while i < len(tokens):
            token = tokens[i]
            if token in ("[", "]"):
                pass
            elif token.startswith("-"):
                # A name after an option inside its brackets is its value: [-o FILE], not [--json] GAME_DAT.
                if i + 1 < len(tokens) and is_name(tokens[i + 1]):
                    self.valued[token] = kind_of(tokens[i + 1])
                    i += 1
                elif token not in self.flags:
                    self.flags.append(token)
            elif token == "...":
                repeat = True
            elif is_name(token):
                kinds.append(kind_of(token))
            else:
                sys.exit(f"completion.py: cannot read '{token}' in a usage form")
            i += 1
        self.operands[sub] = kinds
        self.repeats[sub] = repeat


def parse(text, program):
    forms = []
    settings = []
    for line in text.split("\n"):
        m = re.match(r"^(?:usage:| {6}) " + re.escape(program) + r" (.*)$", line)
        if m:
            form = re.split(r" {2,}", m.group(1))[0]  # without a trailing remark in brackets
            if not form.startswith("-"):
                forms.append(form.replace("[", " [ ").replace("]", " ] ").split())
    m = re.search(r"\bNAME is one of ([^;]*);", " ".join(text.split()))  # a note over several lines
    if m:
        settings = [name.strip() + "=" for name in m.group(1).split(",")]
    names = []
    by_name = {}
    for tokens in forms:
        if tokens[0] not in by_name:
            names.append(tokens[0])
            by_name[tokens[0]] = []
        by_name[tokens[0]].append(tokens[1:])
    commands = {}
    for name in names:
        command = Command()
        own = by_name[name]
        # Several forms that each begin with a word in small letters: subcommands.
        has_subcommands = len(own) > 1 and all(t and re.fullmatch(r"[a-z]+", t[0]) for t in own)
        for tokens in own:
            command.add_form(list(tokens), has_subcommands)
        commands[name] = command
    if not commands:
        sys.exit(f"completion.py: no usage forms in the usage of {program}")
    if any("setting" in kinds for c in commands.values() for kinds in c.operands.values()) and not settings:
        sys.exit("completion.py: the usage names NAME=VALUE but not the names")
    return commands, settings


def script(program, commands, settings):
    function = "_" + re.sub(r"\W", "_", program)
    out = [f"# bash completion for {program}; made at build time from its usage text.",
           "", f"{function}()", "{",
           "    local cur prev words cword",
           "    _init_completion -n = || return",
           "",
           "    if ((cword == 1)); then",
           f"        COMPREPLY=($(compgen -W '{' '.join(commands)} --help --version' -- \"$cur\"))",
           "        return",
           "    fi",
           "    local command=${words[1]}",
           "",
           "    # The value of an option.",
           "    case $command:$prev in"]
    actions = {"file": "_filedir", "dir": "_filedir -d", "none": ""}
    for name, command in commands.items():
        for option, kind in command.valued.items():
            out.append(f"    {name}:{option}) {actions[kind] + '; ' if actions[kind] else ''}return ;;")
    out += ["    esac", "",
            "    local options valued subcommands kinds repeat"
            " # kinds: what each operand is; repeat: the last one repeats",
            "    case $command in"]
    for name, command in commands.items():
        valued = " ".join(command.valued)
        options = " ".join(command.flags + list(command.valued) + ["--help"])
        subs = [s for s in command.operands if s]
        out.append(f"    {name})")
        out.append(f"        options='{options}' valued='{valued}'")
        if subs:
            out.append(f"        subcommands='{' '.join(subs)}'")
        else:
            out.append(f"        kinds='{' '.join(command.operands[''])}' repeat={int(command.repeats[''])}")
        out.append("        ;;")
    out += ["    *) return ;;", "    esac", "",
            "    if [[ $cur == -* ]]; then",
            "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))",
            "        return",
            "    fi", "",
            "    # The operands before this word, without the options and their values.",
            "    local i operands=()",
            "    for ((i = 2; i < cword; i++)); do",
            "        if [[ \" $valued \" == *\" ${words[i]} \"* ]]; then",
            "            ((i++))",
            "        elif [[ ${words[i]} != -* ]]; then",
            "            operands+=(\"${words[i]}\")",
            "        fi",
            "    done",
            "    local index=${#operands[@]}",
            "    if [[ $subcommands ]]; then",
            "        if ((index == 0)); then",
            "            COMPREPLY=($(compgen -W \"$subcommands\" -- \"$cur\"))",
            "            return",
            "        fi",
            "        ((index--))",
            "        case $command:${operands[0]} in"]
    for name, command in commands.items():
        for sub, kinds in command.operands.items():
            if sub:
                out.append(f"        {name}:{sub}) kinds='{' '.join(kinds)}' repeat={int(command.repeats[sub])} ;;")
    out += ["        *) return ;;", "        esac", "    fi",
            "    local -a kind=($kinds)",
            "    if ((index >= ${#kind[@]})); then",
            "        ((repeat && ${#kind[@]})) || return",
            "        index=$((${#kind[@]} - 1))",
            "    fi",
            "    case ${kind[index]} in",
            "    file) _filedir ;;",
            "    dir) _filedir -d ;;",
            f"    setting) COMPREPLY=($(compgen -W '{' '.join(settings)}' -- \"$cur\")) && compopt -o nospace ;;",
            "    esac",
            "} &&",
            f"    complete -F {function} {program}", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit(__doc__)
    output, command = sys.argv[1], sys.argv[3:]
    program = os.path.basename(command[0])
    run = subprocess.run(command + ["--help"], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        sys.exit(f"completion.py: {' '.join(command)} --help exited with {run.returncode}: {run.stderr}")
    commands, settings = parse(run.stdout, program)
    with open(output, "w", encoding="utf-8") as f:
        f.write(script(program, commands, settings))


if __name__ == "__main__":
    main()
