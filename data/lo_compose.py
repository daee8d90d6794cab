#!/usr/bin/python3
# Composes a document from a word-processor template and composed content:
# the template is opened as a new document, the content document is inserted
# at its end, and the result is stored with the given filter.
#
#   lo_compose.py SOFFICE PROFILE_DIR TEMPLATE CONTENT TARGET FILTER
#
# Starts its own headless office process with a private profile and talks to
# it over a named pipe; exits 0 when the target was written, else 1 with the
# reason on standard error.
import os
import subprocess
import sys
import time
import uuid

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.text.ControlCharacter import PARAGRAPH_BREAK


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def main():
    if len(sys.argv) != 7:
        print("usage: lo_compose.py SOFFICE PROFILE TEMPLATE CONTENT TARGET FILTER", file=sys.stderr)
        return 1
    soffice, profile, template, content, target, filt = sys.argv[1:]
    pipe = "bvx_compose_" + uuid.uuid4().hex
    office = subprocess.Popen(
        [soffice, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
         "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(profile)),
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        deadline = time.monotonic() + 45
        while context is None:
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            except Exception:
                if time.monotonic() > deadline or office.poll() is not None:
                    print("the office program did not answer", file=sys.stderr)
                    return 1
                time.sleep(0.2)
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(template)), "_blank", 0,
                                           (prop("AsTemplate", True), prop("Hidden", True)))
        if doc is None:
            print("the template could not be opened", file=sys.stderr)
            return 1
        try:
            text = doc.getText()
            cursor = text.createTextCursor()
            cursor.gotoEnd(False)
            # The content starts a paragraph of its own after the template's text.
            if text.getString():
                text.insertControlCharacter(cursor, PARAGRAPH_BREAK, False)
            cursor.insertDocumentFromURL(uno.systemPathToFileUrl(os.path.abspath(content)), ())
            doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)), (prop("FilterName", filt),))
        finally:
            doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass  # the process ends with the bridge
        return 0 if os.path.isfile(target) else 1
    except Exception as e:
        print(str(e), file=sys.stderr)
        return 1
    finally:
        try:
            office.wait(timeout=10)
        except subprocess.TimeoutExpired:
            office.kill()


if __name__ == "__main__":
    sys.exit(main())
