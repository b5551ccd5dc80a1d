# Writes the site's service-worker.js from its template, named by a hash of the page's
# files, so that each build's worker has a cache of its own.
#   cmake -DSITE=DIR -DTEMPLATE=FILE -P service_worker.cmake
set(hashed "")
foreach(name index.html help.html manifest.webmanifest domino-colors.js domino-colors.wasm)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND hashed "${hash}")
endforeach()
file(SHA256 "${TEMPLATE}" hash)
string(APPEND hashed "${hash}")
string(SHA256 version "${hashed}")
string(SUBSTRING "${version}" 0 16 DOMINO_WEB_VERSION)
configure_file("${TEMPLATE}" "${SITE}/service-worker.js" @ONLY)
