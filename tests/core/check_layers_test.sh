#!/usr/bin/env bash
# scripts/check-layers.sh on a small tree: every kind of include against the layers is named
# with its file, line and layers, and the includes that go down the layers pass.
#   check_layers_test.sh CHECK_SCRIPT
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
c=$tree/converter
mkdir -p "$c"/{settings,data,engine,db,results,ui,batch}

# Down the layers, Qt and Firebird where they belong: no complaint.
printf '#include "settings/sjis.h"\n#include <queue>\n' >"$c/data/list.cpp"
printf '#include "engine/rewrite.h"\n#include "data/list.h"\n#include <ibase.h>\n' >"$c/db/rows.cpp"
printf '#include "results/list.h"\n#include "db/rows.h"\n#include <QString>\n' >"$c/ui/Main.cpp"
printf '#include "results/run.h"\n#include "db/rows.h"\n' >"$c/batch/main.cpp"
"$check" "$tree"

printf '#include "settings/share.h"\n#include "data/comma_text.h"\n' >"$c/settings/share.cpp"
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
converter/results/list.cpp:1: results includes db, a sibling layer: #include "db/work.h"
converter/settings/share.cpp:2: settings includes data, a higher layer: #include "data/comma_text.h"
converter/ui/Other.cpp:1: ui includes batch, a sibling layer: #include "batch/x.h"
converter/ui/Start.cpp:2: ui includes installation.h by a bare name from another folder: #include "installation.h"
check-layers: 10 include(s) against the layers'
diff <(echo "$expected") "$tree/out"
echo "check_layers_test: OK"
