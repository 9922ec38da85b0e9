# Writes the names of every page, sheet and dialog class the app declares, one C string a line,
# so a test can tell which of them no sweep reaches. Run by the build whenever a header changes:
#   cmake -DAPP_DIR=<app> -DOUT=<file> -P shown-classes.cmake
file(GLOB_RECURSE headers "${APP_DIR}/*.h")
set(names "")
foreach(header IN LISTS headers)
  file(STRINGS "${header}" heads REGEX "^class [A-Za-z0-9_]+(Page|Sheet|Dialog)( final)?( *:.*| *\\{.*|)$")
  foreach(head IN LISTS heads)
    string(REGEX REPLACE "^class ([A-Za-z0-9_]+).*" "\\1" name "${head}")
    list(APPEND names "${name}")
  endforeach()
endforeach()
list(SORT names)
list(REMOVE_DUPLICATES names)
set(text "")
foreach(name IN LISTS names)
  string(APPEND text "\"${name}\",\n")
endforeach()
# Written only when it changed, so the tests are not rebuilt for every header edit.
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
