# Run by cpack once the packages' files are staged (CPACK_PRE_BUILD_SCRIPTS): CPACK_STRIP_FILES
# strips the symbols but leaves the sections .comment (the compiler's version) and .note, which
# Debian's dh_strip removes too; this removes them from every ELF file staged.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND "${CPACK_VISTREL_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_VISTREL_STRIP} ${file}: ${status}\n${errors}")
  endif()
endforeach()
