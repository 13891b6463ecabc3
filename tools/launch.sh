#!/usr/bin/env bash
# The launch command: sets d_t and m_vl, starts kx_a in the program folder and, each time kx_a
# quits, starts the program that a flag file asks for (kx_a0 for <ed>exitno1.flg, kx_a00 for
# <ed>exitno2.flg, the utilities program for <ed>utilyes.flg), then kx_a again; it ends when kx_a
# quits and no flag file is waiting.
#
#   tools/launch.sh [--edition A|K] [--lan --flags DIR] [--build DIR] [--prog DIR]
#                   [--drive-c DIR] [--drive-d DIR] [--] [kx_a arguments...]
#
#   --edition   the edition letter put first in m_vl (default: the first letter of m_vl, else A);
#               the second and third letters of m_vl are kept
#   --lan       run as a LAN node: d_t=Y and l_n=Y (ydi must name the node's work folder); the
#               flag files are then looked for in --flags, the host folder of ydi
#   --build     the build folder holding programs/ and tools/ (default: ../build beside this file)
#   --prog      the program folder; kx_a starts there (default: the current folder)
#   --drive-c   the host folder that drive C: stands for (sets KX_DRIVE_C); without it and
#               without KX_DRIVE_C, C: is the host root, where stored formulas, filters and
#               index keys may read no file
#   --drive-d   the host folder that drive D: stands for (sets KX_DRIVE_D; made when missing): the
#               GST returns write their files into folders on D: by default
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$here/../build"
edition=""
lan=0
flags=""
prog="$PWD"
while [ $# -gt 0 ]; do
  case "$1" in
    --edition) edition="${2:-}"; shift 2 ;;
    --lan) lan=1; shift ;;
    --flags) flags="${2:-}"; shift 2 ;;
    --build) build="${2:-}"; shift 2 ;;
    --prog) prog="${2:-}"; shift 2 ;;
    --drive-c) export KX_DRIVE_C="$(cd "${2:-.}" && pwd)"; shift 2 ;;
    --drive-d) mkdir -p -- "${2:-.}" && export KX_DRIVE_D="$(cd "${2:-.}" && pwd)"; shift 2 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,20p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) break ;;
  esac
done

build="$(cd "$build" 2>/dev/null && pwd)" || { echo "launch: build folder not found" >&2; exit 2; }
if [ -z "${KX_DRIVE_C:-}" ]; then
  echo "launch: drive C: is not mapped (--drive-c): it stands for the host root, and stored formulas and filters read no files on it" >&2
fi
prog="$(cd "$prog" 2>/dev/null && pwd)" || { echo "launch: program folder not found" >&2; exit 2; }

current="${m_vl:-}"
if [ -z "$edition" ]; then edition="${current:0:1}"; fi
edition="$(printf '%s' "${edition:-A}" | tr '[:lower:]' '[:upper:]')"
case "$edition" in A|K) ;; *) echo "launch: edition must be A or K" >&2; exit 2 ;; esac
if [ "$(printf '%s' "${current:0:1}" | tr '[:lower:]' '[:upper:]')" = "$edition" ]; then
  export m_vl="$current"
else
  export m_vl="$edition"
fi

if [ "$lan" = 1 ]; then
  export d_t=Y l_n=Y
  [ -n "$flags" ] || { echo "launch: a LAN node needs --flags (the host folder of ydi)" >&2; exit 2; }
else
  export d_t=X
  flags="$prog"
fi
flagdir="$(cd "$flags" 2>/dev/null && pwd)" || { echo "launch: flag folder not found" >&2; exit 2; }

# The flag file of the given fixed name, matched without regard to case ("" when there is none).
flagfile() {
  find "$flagdir" -maxdepth 1 -type f -iname "${edition}$1" -print -quit 2>/dev/null
}

# Runs one program in the program folder; a program that is not built is told and skipped.
run() {
  local exe="$1"; shift
  if [ ! -x "$exe" ]; then
    echo "launch: $(basename "$exe") is not installed" >&2
    sleep 2
    return 127
  fi
  (cd "$prog" && "$exe" "$@")
}

kx_a="$build/programs/kx_a"
args=("$@")
# The data root: kx_a's second argument when it is given exactly two (a path without a drive is
# taken on drive C:), else the program folder.
rootarg=()
if [ "${#args[@]}" -eq 2 ]; then
  case "${args[1]}" in
    ?:*) rootarg=(--root "${args[1]}") ;;
    \\*) rootarg=(--root "C:${args[1]}") ;;
    *) rootarg=(--root "C:\\${args[1]}") ;;
  esac
fi
run "$kx_a" "${args[@]}"
status=$?
while :; do
  if [ -n "$(flagfile exitno1.flg)" ]; then
    run "$build/programs/kx_a0"
  elif [ -n "$(flagfile exitno2.flg)" ]; then
    run "$build/programs/kx_a00"
  elif [ -n "$(flagfile utilyes.flg)" ]; then
    if ! run "$build/tools/dorvu" answer --prog "$prog" --flags "$flagdir" --edition "$edition" "${rootarg[@]}"; then
      # kx_a would only ask for the rebuild again: the reason stays on the screen until a key.
      echo "launch: the rebuild failed (above); press Enter to go on" >&2
      read -r _ || true
    fi
  else
    break
  fi
  run "$kx_a" "${args[@]}"
  status=$?
done
exit "$status"
