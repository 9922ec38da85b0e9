# Run by cpack on the staged tree, before it is packed: every ELF file stripped as Debian's
# dh_strip strips it. No symbol table and no .comment or .note section (the compiler's and
# linker's stamps lintian flags); shared objects keep the symbols their loading needs.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(stripped 0)
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(how)
  if(file MATCHES "\\.so$")
    set(how --strip-unneeded)
  endif()
  execute_process(
    COMMAND "${CPACK_ZORVIK_STRIP}" --remove-section=.comment --remove-section=.note ${how} "${file}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${file}")
  endif()
  math(EXPR stripped "${stripped} + 1")
endforeach()
if(stripped EQUAL 0)
  message(FATAL_ERROR "No ELF file in ${CPACK_TEMPORARY_DIRECTORY} to strip")
endif()
