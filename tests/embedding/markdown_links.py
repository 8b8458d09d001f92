"""markdown_links.py FILE...: prints each relative link or picture of the Markdown files that
leads to no file beside them (anchors and addresses with a scheme are not followed); exits 1
when there is one."""

import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")

broken = []
for document in sys.argv[1:]:
    with open(document, encoding="utf-8") as text:
        content = text.read()
    # Code blocks and code spans show text, not links.
    content = re.sub(r"```.*?```", "", content, flags=re.S)
    content = re.sub(r"`[^`\n]*`", "", content)
    for target in LINK.findall(content):
        path = target.split("#", 1)[0]
        if not path or re.match(r"^[a-z][a-z0-9+.-]*:", path):
            continue
        if not os.path.exists(os.path.join(os.path.dirname(document), path)):
            broken.append(f"{document}: {target}")
print("\n".join(broken))
sys.exit(1 if broken else 0)
