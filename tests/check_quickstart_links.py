#!/usr/bin/env python3
"""Checks that the quick starts load no Qt library, so that starting them stays cheap:

    check_quickstart_links.py PROGRAM...

Reads each program's NEEDED entries with objdump -p; exits 1 naming any Qt library, or a
program whose entries cannot be read."""
import subprocess, sys


def needed(program):
    dump = subprocess.run(['objdump', '-p', program], capture_output=True, text=True)
    if dump.returncode != 0:
        raise SystemExit(f'objdump -p {program}: {dump.stderr.strip()}')
    return [line.split()[1] for line in dump.stdout.splitlines() if line.strip().startswith('NEEDED')]


def main():
    failed = False
    for program in sys.argv[1:]:
        libraries = needed(program)
        qt = [library for library in libraries if library.startswith('libQt')]
        print(program, 'needs', ' '.join(libraries))
        if not libraries or qt:
            print(f'{program}: loads {" ".join(qt) or "nothing readable"}')
            failed = True
    return 1 if failed else 0


sys.exit(main())
