#!/usr/bin/env python3
"""Publishes an update on a local server, to try the updater by hand.

    python3 tests/updater/publish_update.py [--sign PRIVATE.pem] FILE[=DESTINATION]...

Copies the files aside, writes the update information (Shift-JIS, CR LF) with the MD5
digest of each file and the closing line "以上", serves both on 127.0.0.1 and prints the
address to paste into the updater. DESTINATION is the name relative to the updater's folder
(the file's own name when left out). With --sign the information is signed with the
publisher's Ed25519 key (through `openssl pkeyutl`, as build/bin/signupdate would), as an updater
with tornel.pub beside it requires. Ends with Ctrl-C.
"""

import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from update_server import make_server  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="+", metavar="FILE[=DESTINATION]")
    parser.add_argument("--target", default="soranix", help="the program the update is for (default: soranix)")
    parser.add_argument("--version", default="1.0", help="the second field of the header (default: 1.0)")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--sign", metavar="PRIVATE.pem", help="sign the information with this Ed25519 key")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="tornel-update-") as root:
        server = make_server(root, args.port)
        base = "http://127.0.0.1:%d/files" % server.server_address[1]
        lines = ['"%s","%s"' % (args.target, args.version)]
        for number, argument in enumerate(args.files, start=1):
            source, _, destination = argument.partition("=")
            destination = destination or os.path.basename(source)
            served = os.path.join(str(number), os.path.basename(source))
            os.makedirs(os.path.join(root, str(number)))
            shutil.copyfile(source, os.path.join(root, served))
            with open(source, "rb") as f:
                digest = hashlib.md5(f.read()).hexdigest()
            lines.append('"%s/%s","%s",%s' % (base, served.replace(os.sep, "/"), destination, digest))
        lines.append("以上")
        information = os.path.join(root, "update.txt")
        with open(information, "wb") as f:
            f.write("\r\n".join(lines).encode("cp932") + b"\r\n")
        if args.sign:
            subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", args.sign, "-in", information,
                            "-out", information + ".sig"], check=True)
        print("Paste this address into tornel:", flush=True)
        print("  %s/update.txt" % base, flush=True)
        # Ctrl-C or a plain kill ends the server and removes the published copies.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
