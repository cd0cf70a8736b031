# The layers hold: a library's own headers compile with its include path, while the headers of
# what it may not see are not found on it. Each check is a one-line source in a folder of its
# own, compiled with the target's include path, where a quoted include finds nothing beside it.
function(ovani_include_check suite target verdict header)
  string(MAKE_C_IDENTIFIER "${target}_${verdict}_${header}" name)
  set(source ${CMAKE_BINARY_DIR}/layer-checks/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  set(test ${suite}.${name})
  add_test(NAME ${test} COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
    "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>" ${source} COMMAND_EXPAND_LISTS)
  if(verdict STREQUAL "does_not_see")
    set_tests_properties(${test} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header}: No such file or directory;'${header}' file not found")
  endif()
endfunction()

# Several checks of one target: `SEES header...` and `NOT header...`.
function(ovani_include_checks suite target)
  cmake_parse_arguments(CHECK "" "" "SEES;NOT" ${ARGN})
  foreach(header ${CHECK_SEES})
    ovani_include_check(${suite} ${target} sees ${header})
  endforeach()
  foreach(header ${CHECK_NOT})
    ovani_include_check(${suite} ${target} does_not_see ${header})
  endforeach()
endfunction()

# The installer, common < removal < install < dialogs < startup: each layer sees its own headers
# and those below, and neither the host (which the boundary links privately) nor the layer above.
# Its resources are data in the window system's format, and see that format alone.
ovani_include_checks(InstallerLayers ovani-common SEES common/state.h host/host.h product/names.h
  NOT arvos/window/model.h arvos/host.h removal/detection.h)
ovani_include_checks(InstallerLayers ovani-removal SEES removal/detection.h common/state.h
  NOT arvos/window/model.h arvos/host.h install/worker.h)
ovani_include_checks(InstallerLayers ovani-install SEES install/worker.h
  NOT arvos/window/model.h arvos/host.h dialogs/installer_dialog.h)
ovani_include_checks(InstallerLayers ovani-dialogs SEES dialogs/installer_dialog.h
  NOT arvos/window/model.h arvos/host.h startup/startup.h)
ovani_include_checks(InstallerLayers ovani-startup SEES startup/startup.h
  NOT arvos/window/model.h arvos/host.h arvos/display/display.h)
ovani_include_checks(InstallerLayers ovani-resources SEES resources/resources.h arvos/window/templates.h
  NOT arvos/host.h arvos/window/model.h dialogs/installer_dialog.h)
ovani_include_checks(InstallerLayers ovani-setup SEES startup/startup.h host/process.h
  NOT arvos/host.h arvos/window/resources.h)

# The host, text < core < window system < displays, knows nothing of the boundary, the installer
# or the product; the graphical display's module sees the types of the interface it is handed,
# and nothing of the host that it could call.
ovani_include_checks(HostLayers arvos-text SEES arvos/text/codepage.h NOT arvos/host.h)
ovani_include_checks(HostLayers arvos-core SEES arvos/host.h arvos/shell.h arvos/text/codepage.h
  NOT arvos/window/model.h arvos/display/display.h dialogs/installer_dialog.h host/host.h product/names.h)
ovani_include_checks(HostLayers arvos-window SEES arvos/window/model.h arvos/host.h
  NOT arvos/display/display.h dialogs/installer_dialog.h host/host.h)
ovani_include_checks(HostLayers arvos-display SEES arvos/display/display.h arvos/window/model.h
  NOT arvos/display/gui/render.h common/state.h host/host.h)
ovani_include_checks(HostLayers arvos-gui SEES arvos/display/gui/screen.h arvos/display/gui.h arvos/window/units.h
  NOT arvos/host.h arvos/display/display.h host/host.h)
ovani_include_checks(HostLayers arvos-gui-render SEES arvos/display/gui/render.h
  NOT arvos/host.h arvos/display/display.h)

# The programs beside the host see what they link: the product and the trial program the
# interfaces they serve, and no more.
ovani_include_checks(ProgramLayers ovani-product SEES arvos/class_interface.h product/names.h
  NOT arvos/host.h common/names.h)
ovani_include_checks(ProgramLayers arvos-probe SEES arvos/trial_protocol.h arvos/trial_wait.h tools/probe/loader.h
  NOT arvos/host.h arvos/modules.h arvos/module_probe.h)
ovani_include_checks(ProgramLayers arvos-command SEES arvos/host.h tools/arvos/commands.h
  NOT host/host.h common/state.h)
