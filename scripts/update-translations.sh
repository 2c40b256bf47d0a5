#!/usr/bin/env bash
# Brings app/i18n/dropminer_en.ts up to date with the texts of the program:
# every text given to Tr, TrQ, QT_TRANSLATE_NOOP or
# QCoreApplication::translate in app/ and components/. Russian is the
# language the texts are written in; the file holds their English. New texts
# come in unfinished; texts that are gone are dropped.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -silent -no-obsolete -locations none -source-language ru -target-language en \
  -tr-function-alias translate+=Tr,translate+=TrQ \
  app components -ts app/i18n/dropminer_en.ts
