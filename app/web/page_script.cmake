# The page's script from its modules: one scope for them all, in the order given, so that
# each module's names are the page's own and nothing is left on the window but what the
# page puts there. Called with -DOUT=file -DMODULES=a.js|b.js|...
set(script "// The web page of domino-colors, built from the modules of host/web/page/. Runs before\n")
string(APPEND script "// the program starts, in the module's own scope.\n(function() {\n'use strict';\n")
string(REPLACE "|" ";" modules "${MODULES}")
foreach(module IN LISTS modules)
  file(READ "${module}" text)
  string(APPEND script "\n${text}")
endforeach()
string(APPEND script "})();\n")
file(WRITE "${OUT}.new" "${script}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
