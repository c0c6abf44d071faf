#!/usr/bin/env python3
"""Turns the tag catalogue data file into one C++ header per namespace.

Each row of the data file is: namespace, member, key, value type, separated
by tabs; blank lines and lines starting with "#" are skipped. Each constant
becomes an `inline constexpr ExifTag<T>` in the C++ namespace of the same
name. Bad rows stop the build with a message naming the line.

Usage:
  generate_tag_catalogue.py DATA --namespaces NS... [--headers DIR] [--listing FILE]

--headers writes the headers into DIR; --listing writes a C++ source that
lists every constant, for the tests. With neither, the data is only checked.
"""

import argparse
import os
import re
import sys

SCALARS = {
    "text": "::QString",
    "double": "double",
    "int64": "::qint64",
    "uint8": "::quint8",
    "uint16": "::quint16",
    "uint32": "::quint32",
    "bool": "bool",
    "date": "::QDateTime",
    # A file location is its absolute path.
    "location": "::QString",
    "empty": "::EmptyValue",
    "ExposureMode": "::ExposureMode",
    "ExposureProgram": "::ExposureProgram",
    "FileSource": "::FileSource",
    "FlashValues": "::FlashValues",
    "LensSpecification": "::LensSpecification",
    "LightSource": "::LightSource",
    "MeteringMode": "::MeteringMode",
    "WhiteBalance": "::WhiteBalance",
}
# Lists exist of these only.
LISTABLE = {"text", "double", "int64", "uint8", "uint16", "uint32", "bool", "date", "empty"}

CXX_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq
""".split())

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
# Keys become string literals: letters, digits, "_", "-" and the group colon.
KEY = re.compile(r"[A-Za-z0-9_:-]+\Z")


class CatalogueError(Exception):
    pass


def cxx_type(word):
    if word.endswith("[]"):
        element = word[:-2]
        if element not in LISTABLE:
            return None
        return "::QList<%s>" % SCALARS[element]
    return SCALARS.get(word)


def valid_identifier(name):
    return bool(IDENTIFIER.match(name)) and name not in CXX_KEYWORDS and "__" not in name


def read_rows(path, namespaces):
    rows = []
    keys = {}
    members = {}
    with open(path, encoding="utf-8") as data:
        for number, line in enumerate(data, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            where = "%s:%d" % (path, number)
            fields = line.split("\t")
            if len(fields) != 4:
                raise CatalogueError("%s: expected 4 tab-separated fields, found %d" % (where, len(fields)))
            namespace, member, key, word = fields
            if namespace not in namespaces:
                raise CatalogueError("%s: unknown namespace %r" % (where, namespace))
            if not valid_identifier(member):
                raise CatalogueError("%s: member %r is not an identifier" % (where, member))
            if not KEY.match(key):
                raise CatalogueError("%s: key %r holds a character a key may not hold" % (where, key))
            if key.count(":") > 1:
                raise CatalogueError("%s: key %r holds more than one colon" % (where, key))
            if ":" in key and key.split(":")[0] != namespace:
                raise CatalogueError("%s: key %r is not in the group %s" % (where, key, namespace))
            if key.endswith(":"):
                raise CatalogueError("%s: key %r has no tag name" % (where, key))
            if cxx_type(word) is None:
                raise CatalogueError("%s: unknown value type %r" % (where, word))
            if key in keys:
                raise CatalogueError("%s: duplicate key %r (first at line %d)" % (where, key, keys[key]))
            if (namespace, member) in members:
                raise CatalogueError("%s: duplicate member %s::%s (first at line %d)"
                                     % (where, namespace, member, members[(namespace, member)]))
            keys[key] = number
            members[(namespace, member)] = number
            rows.append((namespace, member, key, word))
    return rows


def header_name(namespace):
    return "%sTagConstants.h" % namespace


def write_if_changed(path, text):
    # Unchanged output keeps its time stamp, so nothing that includes it rebuilds.
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


BANNER = "// Generated by generate_tag_catalogue.py from the tag catalogue data file. Do not edit.\n"


def namespace_header(namespace, rows):
    lines = [BANNER, "#pragma once\n", '#include "ExifTag.h"\n']
    lines.append("namespace %s {\n" % namespace)
    for _, member, key, word in rows:
        # Types are written from the global scope: a member may share its
        # name with a type (EXIF::ExposureMode, XMP::Date).
        lines.append('inline constexpr ::ExifTag<%s> %s{u"%s"};' % (cxx_type(word), member, key))
    lines.append("\n} // namespace %s\n" % namespace)
    return "\n".join(lines)


def umbrella_header(namespaces):
    lines = [BANNER, "#pragma once\n"]
    lines += ['#include "%s"' % header_name(ns) for ns in namespaces]
    return "\n".join(lines) + "\n"


def listing_source(rows):
    lines = [BANNER, '#include "TagCatalogue.h"', '#include "TagCatalogueListing.h"\n',
             "std::span<const CatalogueEntry> catalogueListing()", "{",
             "    static constexpr CatalogueEntry entries[] {"]
    for namespace, member, _, word in rows:
        lines.append('        catalogueEntry(u"%s", u"%s", u"%s", %s::%s),'
                     % (namespace, member, word, namespace, member))
    lines += ["    };", "    return entries;", "}"]
    return "\n".join(lines) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description="Generate the tag catalogue headers.")
    parser.add_argument("data")
    parser.add_argument("--headers")
    parser.add_argument("--namespaces", nargs="+", required=True)
    parser.add_argument("--listing")
    args = parser.parse_args(argv)

    for namespace in args.namespaces:
        if not valid_identifier(namespace):
            raise CatalogueError("namespace %r is not an identifier" % namespace)
    rows = read_rows(args.data, args.namespaces)

    if args.headers:
        os.makedirs(args.headers, exist_ok=True)
        for namespace in args.namespaces:
            own = [row for row in rows if row[0] == namespace]
            write_if_changed(os.path.join(args.headers, header_name(namespace)), namespace_header(namespace, own))
        write_if_changed(os.path.join(args.headers, "TagCatalogue.h"), umbrella_header(args.namespaces))
    if args.listing:
        write_if_changed(args.listing, listing_source(rows))


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except CatalogueError as error:
        sys.stderr.write("tag catalogue: %s\n" % error)
        sys.exit(1)
