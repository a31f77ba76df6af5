#!/usr/bin/env python3
"""Collects the player's own texts into two templates: the literals given to
platform::Tr and platform::TrUtf8 in game/, platform/, setup/ and tools/ (a
literal, or a text constant named there), and every text constant of the
files that hold nothing but the player's own texts (OWN_TEXT_FILES), whose
users translate what they show.

The texts are written in two languages. Those written in Japanese (every Tr
text and constant, and the TrUtf8 texts that are not plain ASCII: the boxes,
pages and notices) go into po/kivora.pot, which po/en.po (and any other
catalogue) translates; those written in English (the plain ASCII TrUtf8
texts: the command-line messages) into po/kivora-en.pot, which po/ja.po
translates.

  scripts/update-pot.py           write both templates
  scripts/update-pot.py --check   fail when a template is not current, or
                                  when a catalogue (po/LANG.po) lacks a text
                                  of the family it translates

The Japanese texts are CP932 byte escapes in the code (the games' code page)
or UTF-8 ones; the catalogues hold them in UTF-8, as gettext's tools and
translators expect.
"""
import ast
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CALL = re.compile(r'\bTr(Utf8)?\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\)')
NAMED = re.compile(r'\bTr\(\s*(?:\w+::)*(k\w+)\s*\)')
OWN_TEXT_FILES = ('setup/SetupTexts.h', 'platform/backends/MessageBoxPanel.cpp',
                  'platform/backends/FileDialogPanel.cpp')
# Constants of those files that are no text to translate (a font face, names).
# References name files without lines, so that edits elsewhere in a file
# leave the template as it is.
NOT_TEXTS = {'kPageFont', 'kKivora', 'kGroupName'}
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
CONSTANT = re.compile(r'constexpr\s+char\s+k\w+\[\]\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);')


def decode(body, utf8):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\':
            out += c.encode('utf-8')
            i += 1
            continue
        e = body[i + 1]
        if e == 'x':
            j = i + 2
            while j < len(body) and body[j] in '0123456789abcdefABCDEF':
                j += 1
            out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
            continue
        out += {'n': b'\n', 't': b'\t', 'r': b'\r', '\\': b'\\', '"': b'"', "'": b"'",
                '0': b'\0'}[e]
        i += 2
    return out.decode('utf-8' if utf8 else 'cp932')


def quote(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n') + '"'


def sources():
    for top in ('game', 'platform', 'setup', 'tools'):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, ROOT), open(path, encoding='utf-8').read()


def collect():
    """(texts written in Japanese, texts written in English): text -> files."""
    texts, english = {}, {}
    files = dict(sources())
    # Every text constant, by file and name.
    constants = {}
    for rel, source in files.items():
        for m in re.finditer(r'constexpr\s+char\s+(k\w+)\[\]\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);',
                             source):
            constants[(rel, m.group(1))] = decode(''.join(LITERAL.findall(m.group(2))), False)
    for (rel, name), text in constants.items():
        if rel in OWN_TEXT_FILES and name not in NOT_TEXTS and text.strip():
            texts.setdefault(text, []).append(rel)
    for rel, source in files.items():
        # A name given to Tr is the file's own constant, else one of a header it includes.
        included = [h for h in re.findall(r'#include\s+"([^"]+)"', source) if h in files]
        for m in NAMED.finditer(source):
            for where in [rel] + included:
                if (where, m.group(1)) in constants:
                    texts.setdefault(constants[(where, m.group(1))], []).append(rel)
                    break
        for m in CALL.finditer(source):
            utf8 = m.group(1) is not None
            text = decode(''.join(LITERAL.findall(m.group(2))), utf8)
            if text.strip():
                family = english if utf8 and text.isascii() else texts
                family.setdefault(text, []).append(rel)
    for family in (texts, english):
        for text in family:
            family[text] = sorted(set(family[text]))
    return texts, english


# The templates: name, what they hold, which catalogues translate them.
TEMPLATES = (('kivora.pot', ['# The player\'s own texts. Made by scripts/update-pot.py: do not edit.']),
             ('kivora-en.pot', ['# The player\'s own texts written in English (po/ja.po translates',
                                '# them). Made by scripts/update-pot.py: do not edit.']))
# The catalogue of the language a family is written in translates the other.
SOURCE_OF = {'ja.po': 1}


def pot(texts, header):
    out = header + ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"', '']
    for text in sorted(texts):
        out.append('#: ' + ' '.join(sorted(texts[text])))
        out.append('msgid ' + quote(text))
        out.append('msgstr ""')
        out.append('')
    return '\n'.join(out)


def translated(po_path):
    """msgid -> msgstr of a PO file (single-line strings, as we write them)."""
    result, msgid, key = {}, None, None
    for line in open(po_path, encoding='utf-8'):
        line = line.strip()
        if line.startswith('msgid '):
            msgid, key = ast.literal_eval(line[6:]), 'id'
        elif line.startswith('msgstr '):
            result[msgid] = ast.literal_eval(line[7:])
            key = 'str'
        elif line.startswith('"') and key == 'id':
            msgid += ast.literal_eval(line)
        elif line.startswith('"') and key == 'str':
            result[msgid] += ast.literal_eval(line)
    return result


def main():
    families = collect()
    check = '--check' in sys.argv
    ok = True
    for (name, header), texts in zip(TEMPLATES, families):
        text = pot(texts, header)
        target = os.path.join(ROOT, 'po', name)
        if not check:
            open(target, 'w', encoding='utf-8').write(text)
        elif not os.path.exists(target) or open(target, encoding='utf-8').read() != text:
            print(f'po/{name} is not current: run scripts/update-pot.py')
            ok = False
    if not check:
        return 0
    for name in sorted(os.listdir(os.path.join(ROOT, 'po'))):
        if not name.endswith('.po'):
            continue
        have = translated(os.path.join(ROOT, 'po', name))
        texts = families[SOURCE_OF.get(name, 0)]
        for t in sorted(texts):
            if not have.get(t):
                print(f'po/{name}: no translation of {t!r} ({texts[t][0]})')
                ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
