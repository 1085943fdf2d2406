"""Helpers of docs_examples_test.sh.

  docs_examples.py quotes SOURCE_DIR
      Every "<!-- example: PATH -->" marker in the Markdown files of docs/ and
      README.md must be followed by a fenced block holding exactly the file
      PATH; every file of docs/examples/ must be quoted somewhere. Prints one
      line per problem, exits 1 when there is any.
  docs_examples.py add-screen SOURCE_DIR GAME_DIR
      Adds the "About" screen of docs/ADDING_A_SCREEN.md to the application
      folder GAME_DIR the way the document says: the generator's helpers
      (content/src/make_game_definition.py) with the example's functions
      write the game definition (plain, to GAME_DIR/Kalio.plain.ini, for
      the caller to encrypt), and the example's strings go into the language
      file.
"""
import os
import re
import sys

MARKER = re.compile(r"^<!-- example: (\S+) -->\s*$")


def quotes(root):
    problems = []
    quoted = set()
    docs = [os.path.join(root, "README.md")]
    docs += sorted(os.path.join(root, "docs", n) for n in os.listdir(os.path.join(root, "docs")) if n.endswith(".md"))
    for doc in docs:
        lines = open(doc, encoding="utf-8").read().split("\n")
        for i, line in enumerate(lines):
            m = MARKER.match(line)
            if not m:
                continue
            where = f"{os.path.relpath(doc, root)}:{i + 1}"
            path = m.group(1)
            quoted.add(os.path.normpath(path))
            j = i + 1
            while j < len(lines) and not lines[j].strip():
                j += 1
            if j >= len(lines) or not lines[j].startswith("```"):
                problems.append(f"{where}: no fenced block after the marker")
                continue
            end = next((k for k in range(j + 1, len(lines)) if lines[k].startswith("```")), None)
            if end is None:
                problems.append(f"{where}: the block does not end")
                continue
            block = "\n".join(lines[j + 1:end]) + "\n"
            try:
                wanted = open(os.path.join(root, path), encoding="utf-8").read()
            except OSError:
                problems.append(f"{where}: {path} does not exist")
                continue
            if block != wanted:
                problems.append(f"{where}: the block differs from {path}")
    examples = os.path.join(root, "docs", "examples")
    for name in sorted(os.listdir(examples)):
        path = os.path.normpath(os.path.join("docs", "examples", name))
        if path not in quoted:
            problems.append(f"{path}: quoted by no document")
    for p in problems:
        print(p)
    return 1 if problems else 0


def add_screen(root, game_dir):
    sys.path.insert(0, os.path.join(root, "content", "src"))
    import make_game_definition as g
    example = os.path.join(root, "docs", "examples", "about_screen.py")
    exec(compile(open(example, encoding="utf-8").read(), example, "exec"), vars(g))
    text = g.game()
    # about_button() joins the main menu's widgets, about() the screens.
    main = text.index('name="GS_Main"')
    end_of_widgets = text.index("    </widgets>\n   </window>", main)
    text = text[:end_of_widgets] + g.about_button().xml(3) + text[end_of_widgets:]
    end_of_screens = text.index(" </gamescreens>")
    text = text[:end_of_screens] + g.about() + text[end_of_screens:]
    with open(os.path.join(game_dir, "Kalio.plain.ini"), "w", encoding="utf-8") as f:
        f.write(text)
    lang = os.path.join(game_dir, "lang", "default.lng")
    strings = open(os.path.join(root, "docs", "examples", "about_screen.lng"), encoding="utf-8").read()
    text = open(lang, encoding="utf-8").read()
    end_of_strings = text.index(" </strings>")
    with open(lang, "w", encoding="utf-8") as f:
        f.write(text[:end_of_strings] + strings + text[end_of_strings:])
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["quotes"] and len(sys.argv) == 3:
        sys.exit(quotes(sys.argv[2]))
    if sys.argv[1:2] == ["add-screen"] and len(sys.argv) == 4:
        sys.exit(add_screen(sys.argv[2], sys.argv[3]))
    sys.exit(__doc__)
