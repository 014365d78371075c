#!/usr/bin/env bash
# scripts/check-layers.sh on a small tree: every kind of include against the layers is named
# with its file, line and layers, and the includes that go down the layers pass.
#   check_layers_test.sh CHECK_SCRIPT
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
c=$tree/converter
mkdir -p "$c"/{text,mergerlist,engine,db,results,ui,batch} "$tree"/{install_journal,updater,tools/sign}

# Down the layers, Qt and Firebird where they belong: no complaint.
printf '#include "text/sjis.h"\n#include <queue>\n' >"$c/mergerlist/list.cpp"
printf '#include "engine/rewrite.h"\n#include "mergerlist/list.h"\n#include <ibase.h>\n' >"$c/db/rows.cpp"
printf '#include "results/list.h"\n#include "db/rows.h"\n#include "install_journal/journal.h"\n#include <QString>\n' >"$c/ui/main_form.cpp"
printf '#include "text/platform.h"\n#include <QFile>\n' >"$tree/install_journal/journal.cpp"
printf '#include "install_journal/journal.h"\n#include "text/sjis.h"\n' >"$tree/updater/run.cpp"
printf '#include "updater/run.h"\n#include "ui/main_form.h"\n' >"$tree/tools/sign/main.cpp"
printf '#include "results/run.h"\n#include "db/rows.h"\n' >"$c/batch/main.cpp"
"$check" "$tree"

printf '#include "text/share.h"\n#include "mergerlist/comma_text.h"\n' >"$c/text/share.cpp"
printf '#include "updater/run.h"\n#include "install_journal/journal.h"\n' >"$c/mergerlist/list.h"
printf '#include "engine/rewrite.h"\n#include "run.h"\n' >"$tree/updater/check.cpp"
printf '#include "text/sjis.h"\n#include "mergerlist/list.h"\n' >"$tree/install_journal/read.cpp"
printf '#include <QString>\n#include <QtCore/QFile>\n#include <ibase.h>\n#include <firebird/Interface.h>\n' >"$c/engine/run.h"
printf '#include "results/list.h"\n  #  include "../ui/x.h"\n' >"$c/db/work.cpp"
printf '#include "db/work.h"\n#include "engine/x.h"\n' >"$c/results/list.cpp"
printf '#include "batch/x.h"\n' >"$c/ui/Other.cpp"
# A bare name beside the file passes; one from another folder (the updater's) does not.
printf '#include "Other.h"\n#include "installation.h"\n' >"$c/ui/Start.cpp"
touch "$c/ui/Other.h"
if "$check" "$tree" 2>"$tree/out"; then
  echo "check-layers passed a tree with includes against the layers" >&2
  exit 1
fi
expected='converter/db/work.cpp:1: db includes results, a sibling layer: #include "results/list.h"
converter/db/work.cpp:2: db includes ui, a higher layer:   #  include "../ui/x.h"
converter/engine/run.h:1: engine includes <QString>, Qt or Firebird in the Qt-free core: #include <QString>
converter/engine/run.h:2: engine includes <QtCore/QFile>, Qt or Firebird in the Qt-free core: #include <QtCore/QFile>
converter/engine/run.h:3: engine includes <ibase.h>, Qt or Firebird in the Qt-free core: #include <ibase.h>
converter/engine/run.h:4: engine includes <firebird/Interface.h>, Qt or Firebird in the Qt-free core: #include <firebird/Interface.h>
converter/mergerlist/list.h:1: mergerlist includes updater, a higher layer: #include "updater/run.h"
converter/mergerlist/list.h:2: mergerlist includes install_journal, a sibling layer: #include "install_journal/journal.h"
converter/results/list.cpp:1: results includes db, a sibling layer: #include "db/work.h"
converter/text/share.cpp:2: text includes mergerlist, a higher layer: #include "mergerlist/comma_text.h"
converter/ui/Other.cpp:1: ui includes batch, a sibling layer: #include "batch/x.h"
converter/ui/Start.cpp:2: ui includes installation.h by a bare name from another folder: #include "installation.h"
install_journal/read.cpp:2: install_journal includes mergerlist, a sibling layer: #include "mergerlist/list.h"
updater/check.cpp:1: updater includes engine, a layer it does not use: #include "engine/rewrite.h"
updater/check.cpp:2: updater includes run.h by a bare name from another folder: #include "run.h"
check-layers: 15 include(s) against the layers'
diff <(echo "$expected") "$tree/out"
echo "check_layers_test: OK"
