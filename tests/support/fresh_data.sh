#!/bin/sh
# Runs a test with an empty data folder of its own: a journal or anything
# else an earlier, killed run left behind never reaches this one.
#   fresh_data.sh <folder> <command> [args...]
set -e
data="$1"
shift
rm -rf "$data"
mkdir -p "$data"
XDG_DATA_HOME="$data" exec "$@"
