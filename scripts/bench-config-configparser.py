#!/usr/bin/env python3
"""Reads the same 10,000-key INI file as BenchConfig with Python's configparser and prints the
ratio of the two read times.

    python3 scripts/bench-config-configparser.py build/release/bench/BenchConfig
"""
import configparser
import json
import os
import subprocess
import sys
import tempfile
import timeit


def make_ini():
    lines = []
    for g in range(100):
        lines.append("[group%03d]\r\n" % g)
        for k in range(100):
            lines.append("key%03d = value %d of group %d\r\n" % (k, k * 7919 % 10007, g))
        lines.append("\r\n")
    return "".join(lines)


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/BenchConfig"
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "bench.ini")
        with open(path, "w", newline="") as f:
            f.write(make_ini())

        def read():
            parser = configparser.ConfigParser(interpolation=None)
            parser.read(path)
            return parser["group099"]["key099"]

        runs = 20
        python_ms = min(timeit.repeat(read, number=1, repeat=runs)) * 1000
        env = dict(os.environ, OS2_ROOT=os.environ.get("OS2_ROOT", tmp))
        out = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True, text=True,
                             env=env).stdout
        ours = json.loads(out)["benchmarks"][0]
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[ours["time_unit"]]
        ours_ms = ours["real_time"] * unit
        print("configparser: %.2f ms   Config: %.2f ms   ratio configparser/Config = %.1f"
              % (python_ms, ours_ms, python_ms / ours_ms))


if __name__ == "__main__":
    main()
