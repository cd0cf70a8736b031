# The host's files spend a third of their compilation reading the standard library's headers
# again, each of them: on a small machine that is most of the wait before the first window. The
# headers are compiled once for each set of flags and the host's libraries read the result.
#
# GCC 12 reports the standard strings' own copies as out of bounds once those headers come
# precompiled, the system header's silence being lost on the way; the two warnings are off for
# the targets that read it. The sanitizer builds check bounds where it matters, at run time.

set(OVANI_STD_HEADERS ${CMAKE_CURRENT_LIST_DIR}/std_headers.h)

# The headers compiled once with the flags of `owner`, and read by it and by `TARGETS`, whose
# flags must match (the window library's -D_REENTRANT, for one, makes a set of its own).
function(ovani_precompiled_headers owner)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "TARGETS")
  target_precompile_headers(${owner} PRIVATE ${OVANI_STD_HEADERS})
  foreach(target ${arg_TARGETS})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(target ${owner} ${arg_TARGETS})
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endforeach()
  endif()
endfunction()
