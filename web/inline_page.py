#!/usr/bin/env python3
"""Builds the one-file web page: the HTML template with its style, the wasm
itself (base64, in a data block), the wasm loader and the reader's worker
script (in a block the page makes its worker from, not run in the page) and
the page's script inlined, and a Content-Security-Policy that allows exactly
that inline script and that style, by hash, a worker made from a blob, and
no connection at all (the worker inherits the policy)."""

import argparse
import base64
import hashlib
import re
import sys


def sha256_source(text: str) -> str:
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def inline_safe(text: str, what: str) -> str:
    # An inline <script> or <style> ends at the first "</script" or "</style".
    if re.search(r"</(script|style)", text, re.IGNORECASE):
        sys.exit(f"inline_page.py: {what} holds a closing tag and cannot be inlined")
    return text


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("template", "style", "loader", "worker", "wasm", "output", "version"):
        parser.add_argument("--" + name, required=True)
    # The page's scripts, inlined as one in the order given.
    parser.add_argument("--script", required=True, nargs="+")
    args = parser.parse_args()

    with open(args.template, encoding="utf-8") as f:
        page = f.read()
    with open(args.style, encoding="utf-8") as f:
        style = inline_safe(f.read(), args.style)
    parts = []
    for name in args.script:
        with open(name, encoding="utf-8") as f:
            parts.append(inline_safe(f.read(), name))
    script = "\n".join(parts)
    with open(args.loader, encoding="utf-8") as f:
        loader = inline_safe(f.read(), args.loader)
    with open(args.worker, encoding="utf-8") as f:
        worker = inline_safe(f.read(), args.worker)
    with open(args.wasm, "rb") as f:
        wasm_base64 = base64.b64encode(f.read()).decode("ascii")

    policy = "; ".join([
        "default-src 'none'",
        "connect-src 'none'",
        # The worker compiles the wasm from bytes the page holds: 'wasm-unsafe-eval', no 'unsafe-eval'.
        f"script-src {sha256_source(script)} 'wasm-unsafe-eval'",
        # The reader's worker, made from the page's own text.
        "worker-src blob:",
        f"style-src {sha256_source(style)}",
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    replacements = {
        "@CSP@": policy,
        "@STYLE@": style,
        "@LOADER@": loader,
        "@WORKER@": worker,
        "@WASM_BASE64@": wasm_base64,
        "@SCRIPT@": script,
        "@VERSION@": args.version,
    }
    for key, value in replacements.items():
        if page.count(key) != 1:
            sys.exit(f"inline_page.py: the template must hold {key} exactly once")
    # One pass, so that nothing inlined is itself searched for placeholders.
    page = re.sub("|".join(map(re.escape, replacements)), lambda m: replacements[m.group(0)], page)

    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
