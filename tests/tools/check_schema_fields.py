#!/usr/bin/env python3
"""Checks that the JSON Schema and the description of the records agree.

    check_schema_fields.py SCHEMA FIELDS

SCHEMA is doc/pitwise.schema.json; FIELDS the output of
pitwise::write_field_list_json (include/pitwise/fields.hpp). Every key path
of the schema (keys joined by ".", "[]" for a list's items, $ref and oneOf
followed) must be a value of the description and the other way round, each
with the same JSON types (null among them when it may be null); the
schema's $id must be the one the description names; every key of the
schema's conditional parts must be one of its keys. Exit status 0 when all
hold; else 1, with one line on standard error per fault. Prints the number
of paths compared.
"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import tool_support  # noqa: E402  (beside this file)

JSON_TYPES = {str: "string", bool: "boolean", int: "integer", float: "number", type(None): "null"}


class Schema:
    def __init__(self, root):
        self.root = root
        self.paths = {}  # path -> set of JSON types

    def resolve(self, node):
        while "$ref" in node:
            target = self.root
            for part in node["$ref"].removeprefix("#/").split("/"):
                target = target[part]
            node = target
        return node

    def alternatives(self, node):
        """The node's resolved alternatives: oneOf/anyOf, or the node itself."""
        node = self.resolve(node)
        branches = node.get("oneOf", node.get("anyOf"))
        if branches is None:
            return [node]
        return [alternative for branch in branches for alternative in self.alternatives(branch)]

    @staticmethod
    def types_of(node):
        if "type" in node:
            return set([node["type"]] if isinstance(node["type"], str) else node["type"])
        if "const" in node:
            return {JSON_TYPES[type(node["const"])]}
        if "enum" in node:
            return {JSON_TYPES[type(value)] for value in node["enum"]}
        if "properties" in node:
            return {"object"}
        return set()

    def walk(self, node, path):
        types = set()
        for alternative in self.alternatives(node):
            types |= self.types_of(alternative)
            for key, member in alternative.get("properties", {}).items():
                self.walk(member, f"{path}.{key}" if path else key)
            if "items" in alternative:
                self.walk(alternative["items"], path + "[]")
        if path:
            self.paths.setdefault(path, set()).update(types)


def conditional_key_faults(schema):
    keys = set(schema["properties"])
    faults = []
    for part in schema.get("allOf", []):
        then = part.get("then", {})
        named = set(then.get("required", [])) | set(then.get("properties", {}))
        named |= set(then.get("propertyNames", {}).get("enum", []))
        named |= set(part.get("if", {}).get("properties", {}))
        faults += [f"the schema's allOf names {key!r}, which is not one of its keys" for key in named - keys]
    return faults


def main(schema_path, fields_path):
    root = tool_support.read_json(schema_path)
    fields = tool_support.read_json(fields_path)
    schema = Schema(root)
    schema.walk(root, "")
    described = {}
    for value in fields["values"]:
        types = {value["type"]} | ({"null"} if value["nullable"] else set())
        if value["path"] in described:
            print(f"the description lists {value['path']!r} twice", file=sys.stderr)
        described[value["path"]] = types
    faults = []
    if root.get("$id") != fields["schema"]:
        faults.append(f"the schema's $id is {root.get('$id')!r}, the description names {fields['schema']!r}")
    for path in sorted(schema.paths.keys() - described.keys()):
        faults.append(f"{path}: in the schema, not in the description")
    for path in sorted(described.keys() - schema.paths.keys()):
        faults.append(f"{path}: in the description, not in the schema")
    for path in sorted(schema.paths.keys() & described.keys()):
        if schema.paths[path] != described[path]:
            faults.append(f"{path}: the schema allows {sorted(schema.paths[path])}, "
                          f"the description gives {sorted(described[path])}")
    faults += conditional_key_faults(root)
    return tool_support.report(faults, len(described))


if __name__ == "__main__":
    tool_support.run(main, "check_schema_fields.py SCHEMA FIELDS")
