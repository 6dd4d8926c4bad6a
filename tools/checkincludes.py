#!/usr/bin/env python3
"""Checks that every folder under src/ includes only from the folders it may depend on.

Two sources of truth, each kept in one place:
- LAYERS below: which folders a folder may depend on at all (docs/architecture.md).
- The CMake files: which libraries a folder actually links (zelmor_library DEPS and
  target_link_libraries). A library's DEPS must stay within its layer, and its sources may
  include only its own folder and the folders of the libraries it links, directly or not.
Nothing in src/ includes tests/. tests/, bench/ and fuzz/ are free.

usage: tools/checkincludes.py [repo root]; prints one line per violation, exits 1 if any.
"""

import os
import re
import sys

PLATFORM = "platform/*"

# Folder -> the folders it may depend on ("platform/*" is any platform folder). A platform
# folder may use other platform folders, narrowed by its CMake DEPS. The client libraries are
# ordered: core <- basicdata <- documents <- statistics <- settings, each using those before
# it. A new folder under src/ must be added here.
_CLIENT_ORDER = ["client/core", "client/basicdata", "client/documents", "client/statistics",
                 "client/settings"]
_CLIENT_BASE = ["shared", "shared/widgets", "shared/report", PLATFORM]
LAYERS = {
    PLATFORM: [PLATFORM],
    "shared": [PLATFORM],
    "shared/widgets": ["shared", PLATFORM],
    # The program's report functions, for the print windows and the command-line renderer.
    "shared/report": ["shared", PLATFORM],
    "server": ["shared", PLATFORM],
    "server/console": ["server", "shared", "shared/widgets", PLATFORM],
    "server/app": ["server/console", "server", "shared", "shared/widgets", PLATFORM],
    "client/app": _CLIENT_ORDER + _CLIENT_BASE,
    # The command-line renderer sets a template kind up as its print window does.
    "client/reportapp": _CLIENT_ORDER[:3] + _CLIENT_BASE,
}
for i, folder in enumerate(_CLIENT_ORDER):
    LAYERS[folder] = _CLIENT_ORDER[:i] + _CLIENT_BASE

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")
# Made by moc and uic in the build folder.
GENERATED = re.compile(r"(^|/)(ui_[^/]+\.h|moc_[^/]+\.cpp|[^/]+\.moc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
CALL = re.compile(r"\b(zelmor_library|add_library|add_executable|target_link_libraries)"
                  r"\s*\(([^)]*)\)", re.S)
KEYWORDS = {"DEPS", "PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "EXCLUDE_FROM_ALL"}


def layer_of(folder):
    if folder in LAYERS:
        return LAYERS[folder]
    if folder.startswith("platform/") and folder.count("/") == 1:
        return LAYERS[PLATFORM]
    return None


def allowed_by_layer(folder, other):
    for entry in layer_of(folder) or []:
        if entry == other or (entry == PLATFORM and other.startswith("platform/")):
            return True
    return False


def strip_comments(text):
    return re.sub(r"#[^\n]*", "", text)


VARIABLE = re.compile(r"\b(?:set\s*\(\s*|list\s*\(\s*APPEND\s+)(\w+)\s+([^)]*)\)", re.S)


def read_targets(src):
    """Maps each target defined under src/ to its folder, and each folder to the targets it
    links. Outside targets (Qt6::Core) are left out. A variable in a link list stands for every
    value it is given anywhere; a name made of a variable (zn_client_${folder}) stands for every
    target it can name."""
    texts = {}
    for dirpath, _, files in os.walk(src):
        if "CMakeLists.txt" in files:
            folder = os.path.relpath(dirpath, src).replace(os.sep, "/")
            with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as f:
                texts[folder] = strip_comments(f.read())
    variables = {}
    for text in texts.values():
        for name, values in VARIABLE.findall(text):
            variables.setdefault(name, set()).update(values.split())

    folder_of, links = {}, {}
    for folder, text in texts.items():
        for command, args in CALL.findall(text):
            words = args.split()
            if not words:
                continue
            name, rest = words[0], words[1:]
            if command == "target_link_libraries":
                links.setdefault(name, set()).update(w for w in rest if w not in KEYWORDS)
                continue
            folder_of[name] = folder
            if command == "zelmor_library" and "DEPS" in rest:
                deps = rest[rest.index("DEPS") + 1:]
                links.setdefault(name, set()).update(w for w in deps if w not in KEYWORDS)

    def expand(word, depth=0):
        whole = re.fullmatch(r"\$\{(\w+)\}", word)
        if whole and depth < 8:
            return set().union(*(expand(v, depth + 1)
                                 for v in variables.get(whole.group(1), ())))
        if "${" in word:
            pattern = re.compile(".*".join(map(re.escape, re.split(r"\$\{\w+\}", word))))
            return {t for t in folder_of if pattern.fullmatch(t)}
        return {word}

    deps_of = {}
    for name, folder in folder_of.items():
        deps = set().union(*(expand(w) for w in links.get(name, ())))
        deps_of.setdefault(folder, set()).update(d for d in deps if d in folder_of)
    return folder_of, deps_of


def closure(folder, folder_of, deps_of):
    seen, todo = set(), [folder]
    while todo:
        for dep in deps_of.get(todo.pop(), ()):
            dep_folder = folder_of[dep]
            if dep_folder not in seen:
                seen.add(dep_folder)
                todo.append(dep_folder)
    seen.discard(folder)
    return seen


def resolve(root, src, including, quote, name):
    """The repository path an include names, or None for outside and generated headers."""
    if GENERATED.search(name):
        return None
    candidates = []
    if quote == '"':
        candidates.append(os.path.join(os.path.dirname(including), name))
    candidates.append(os.path.join(src, name))
    for c in candidates:
        if os.path.isfile(c):
            return os.path.relpath(os.path.normpath(c), root).replace(os.sep, "/")
    # A header not written yet still names its folder.
    if quote == '"' and os.path.isdir(os.path.join(src, os.path.dirname(name))) and "/" in name:
        return "src/" + os.path.normpath(name).replace(os.sep, "/")
    return None


def test_headers(root):
    """Header names under tests/, to catch src/ files that reach them through a test's
    include path (tests/support, tests/server)."""
    names = set()
    for dirpath, _, files in os.walk(os.path.join(root, "tests")):
        for f in files:
            if f.endswith((".h", ".hpp")):
                rel = os.path.relpath(os.path.join(dirpath, f), os.path.join(root, "tests"))
                names.add(rel.replace(os.sep, "/"))
                names.add(f)
    return names


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    src = os.path.join(root, "src")
    folder_of, deps_of = read_targets(src)
    problems = []

    for folder, deps in sorted(deps_of.items()):
        if layer_of(folder) is None:
            problems.append(f"src/{folder}: not in the layer table of tools/checkincludes.py")
            continue
        for dep in sorted(deps):
            other = folder_of[dep]
            if other != folder and not allowed_by_layer(folder, other):
                problems.append(f"src/{folder}/CMakeLists.txt: links {dep} (src/{other}), "
                                f"which src/{folder} may not depend on")

    tests_only = test_headers(root)
    for dirpath, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, f)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            folder = os.path.dirname(rel)
            if layer_of(folder) is None:
                problems.append(f"src/{rel}: src/{folder} is not in the layer table of "
                                f"tools/checkincludes.py")
                continue
            reachable = closure(folder, folder_of, deps_of)
            with open(path, encoding="utf-8", errors="replace") as fh:
                text = fh.read()
            for match in INCLUDE.finditer(text):
                quote, name = match.group(1), match.group(2)
                line = text.count("\n", 0, match.start()) + 1
                where = f"src/{rel}:{line}: #include {match.group(0).split('include', 1)[1].strip()}"
                target = resolve(root, src, path, quote, name)
                if target is None:
                    if (quote == '"' and not GENERATED.search(name)
                            and (name in tests_only or name.startswith("tests/")
                                 or "/tests/" in os.path.normpath(
                                     os.path.join(os.path.dirname(path), name)))):
                        problems.append(f"{where}: src/ never includes tests/")
                    continue
                if not target.startswith("src/"):
                    problems.append(f"{where}: src/ never includes {target.split('/')[0]}/")
                    continue
                other = os.path.dirname(target[len("src/"):])
                if other == folder:
                    continue
                if not allowed_by_layer(folder, other):
                    problems.append(f"{where}: src/{folder} may not include src/{other}")
                elif other not in reachable:
                    problems.append(f"{where}: src/{folder} does not link src/{other} "
                                    f"(add it to the DEPS in src/{folder}/CMakeLists.txt)")

    for p in problems:
        print(p)
    if problems:
        print(f"checkincludes: {len(problems)} include rule violation(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
