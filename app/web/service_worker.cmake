# Writes the site's service-worker.js from its template: the build's files with the SHA-256
# of each, and a version named by a hash of them all, so that each build's worker has a
# cache of its own and keeps in it only its own build's files.
#   cmake -DSITE=DIR -DTEMPLATE=FILE -P service_worker.cmake
set(hashed "")
set(files "")
foreach(name index.html help.html manifest.webmanifest domino-colors.js domino-colors.wasm
             sheet-view.js)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND hashed "${hash}")
  if(files)
    string(APPEND files ", ")
  endif()
  string(APPEND files "'${name}': '${hash}'")
endforeach()
file(SHA256 "${TEMPLATE}" hash)
string(APPEND hashed "${hash}")
string(SHA256 version "${hashed}")
string(SUBSTRING "${version}" 0 16 DOMINO_WEB_VERSION)
set(DOMINO_WEB_FILES "${files}")
# The template's comments stay in the source: the site's copy is sent to every visitor.
file(READ "${TEMPLATE}" text)
string(REGEX REPLACE "(^|\n) *//[^\n]*" "" text "${text}")
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${SITE}/service-worker.js.new" "${text}")
file(COPY_FILE "${SITE}/service-worker.js.new" "${SITE}/service-worker.js" ONLY_IF_DIFFERENT)
file(REMOVE "${SITE}/service-worker.js.new")
