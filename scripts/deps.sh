#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already present.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
      libncurses-dev tmux libdbd-xbase-perl
      libhpdf-dev fonts-dejavu-core  # the print program's PDFs
      poppler-utils                  # pdftotext and pdfinfo read them back in the tests
      clang-format
      libqrencode-dev libpng-dev     # the QR image maker
      zbar-tools                     # zbarimg reads its images back in the tests
      nlohmann-json3-dev libxlsxwriter-dev  # the GST returns' JSON and workbooks
      python3-openpyxl               # reads the workbooks back in the tests
      python3-jsonschema             # checks the GSTR-1 and e-invoice JSON against their schemas in the tests
      libsodium-dev                  # seals the portal credentials under the installation secret
      libzip-dev libxml2-dev         # gimbal reads the first sheet of the portal's workbooks
      libexpat1-dev                  # the imports read the first sheet of a workbook (with libzip)
      clang-14 libclang-rt-14-dev   # the fuzzing harness (fuzz/): clang with libFuzzer and the sanitizers
      lld                           # links the programs and the tests
      libcurl4-openssl-dev          # the mail and SMS senders (SMTP with STARTTLS, HTTP)
      python3-aiosmtpd)             # the tests' local SMTP server
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
