#!/usr/bin/env python3
"""Collects the player's own texts, the literals given to platform::Tr and
platform::TrUtf8 in game/, platform/, setup/ and tools/, into po/kivora.pot.

  scripts/update-pot.py           write po/kivora.pot
  scripts/update-pot.py --check   fail when po/kivora.pot is not current, or
                                  when a catalogue (po/LANG.po) lacks a text

The texts are CP932 byte escapes in the code (the games' code page); the
catalogue holds them in UTF-8, as gettext's tools and translators expect.
"""
import ast
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CALL = re.compile(r'\bTr(Utf8)?\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\)')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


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


def collect():
    texts = {}
    for top in ('game', 'platform', 'setup', 'tools'):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, ROOT)
                source = open(path, encoding='utf-8').read()
                for m in CALL.finditer(source):
                    body = ''.join(LITERAL.findall(m.group(2)))
                    text = decode(body, m.group(1) is not None)
                    line = source.count('\n', 0, m.start()) + 1
                    texts.setdefault(text, []).append(f'{rel}:{line}')
    return texts


def pot(texts):
    out = ['# The player\'s own texts. Made by scripts/update-pot.py: do not edit.',
           'msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"', '']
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
    texts = collect()
    text = pot(texts)
    target = os.path.join(ROOT, 'po', 'kivora.pot')
    if '--check' not in sys.argv:
        open(target, 'w', encoding='utf-8').write(text)
        return 0
    ok = True
    if not os.path.exists(target) or open(target, encoding='utf-8').read() != text:
        print('po/kivora.pot is not current: run scripts/update-pot.py')
        ok = False
    for name in sorted(os.listdir(os.path.join(ROOT, 'po'))):
        if not name.endswith('.po'):
            continue
        have = translated(os.path.join(ROOT, 'po', name))
        for t in sorted(texts):
            if not have.get(t):
                print(f'po/{name}: no translation of {t!r} ({texts[t][0]})')
                ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
