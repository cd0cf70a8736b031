# The distribution's hardening (fortified string and memory functions, the stack protector,
# format checks, read-only relocations bound at start, position-independent programs), taken
# from dpkg-buildflags so that the programs are built as the distribution builds its own. The
# flags are those that its hardening features add: the words of the flags with every feature
# on that are not in those with every feature off. Its other flags (optimisation, debug level,
# `-Wdate-time`, which the installer's build date would trip) stay the build type's own.

# The words of dpkg-buildflags' VARIABLE with the hardening features `features` (+all, -all).
function(ovani_buildflags variable features out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${features}
                          ${OVANI_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(flags "")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

# What the hardening features add to VARIABLE.
function(ovani_hardening_flags variable out)
  ovani_buildflags(${variable} +all with)
  ovani_buildflags(${variable} -all without)
  if(without)
    list(REMOVE_ITEM with ${without})
  endif()
  set(${out} ${with} PARENT_SCOPE)
endfunction()

find_program(OVANI_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT OVANI_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: built without the distribution's hardening flags")
  return()
endif()

ovani_hardening_flags(CPPFLAGS OVANI_HARDENING_CPPFLAGS)
ovani_hardening_flags(CXXFLAGS OVANI_HARDENING_CXXFLAGS)
ovani_hardening_flags(CFLAGS OVANI_HARDENING_CFLAGS)
ovani_hardening_flags(LDFLAGS OVANI_HARDENING_LDFLAGS)
set(all ${OVANI_HARDENING_CPPFLAGS} ${OVANI_HARDENING_CXXFLAGS} ${OVANI_HARDENING_LDFLAGS})
list(JOIN all " " all)
message(STATUS "Hardening flags: ${all}")

# Fortified functions need an optimised build; a Debug build keeps the rest.
foreach(flag ${OVANI_HARDENING_CPPFLAGS})
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
  else()
    add_compile_options(${flag})
  endif()
endforeach()
foreach(flag ${OVANI_HARDENING_CXXFLAGS})
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
endforeach()
foreach(flag ${OVANI_HARDENING_CFLAGS})
  add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
endforeach()
add_link_options(${OVANI_HARDENING_LDFLAGS})

# Programs linked as position-independent executables, as they are compiled
# (CMAKE_POSITION_INDEPENDENT_CODE), whatever the compiler's default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

# Told to the tests, which check the package's hardening only in a build that has it.
set(OVANI_HARDENED ON)
