#!/usr/bin/env bash
# The version answer of the command line.
set -u
bin="$1"
for flag in --versao --version; do
  out="$("$bin" "$flag")"; rc=$?
  [ "$rc" -eq 0 ] || { echo "$flag: exit $rc"; exit 1; }
  [ "$out" = "Miravel 0.1.0" ] || { echo "$flag: printed '$out'"; exit 1; }
done
echo ok
