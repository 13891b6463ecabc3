#!/usr/bin/env bash
# Makes the demo trees that every test program of a test run copies (tests/support/demo_firm.cpp):
# the tree without bills and the tree with the demo's saved bills, sealed with one secret, then
# the stamp that tells the programs they are whole. With "clean", removes them.
#   demo_trees.sh make DORVU DATA_DIR DIR
#   demo_trees.sh clean DIR
set -euo pipefail
case "$1" in
clean)
    rm -rf "$2"
    ;;
make)
    dorvu="$2" data="$3" dir="$4"
    rm -rf "$dir"
    mkdir -p "$dir"
    export KX_SECRET_FILE="$dir/secret"
    for tree in tree tree_bills; do
        args=(demo "$dir/$tree" --data "$data")
        [ "$tree" = tree ] && args+=(--without-bills)
        if ! "$dorvu" "${args[@]}" >"$dir/$tree.log" 2>&1; then
            echo "the demo tree $tree was not made: $dorvu ${args[*]}" >&2
            cat "$dir/$tree.log" >&2
            exit 1
        fi
    done
    touch "$dir/ready"
    ;;
*)
    echo "usage: demo_trees.sh make DORVU DATA_DIR DIR | clean DIR" >&2
    exit 2
    ;;
esac
