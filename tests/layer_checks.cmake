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

# The installer, common < detection < install and removal, side by side < dialogs < startup:
# each layer sees its own headers and those below, and neither the host (which the boundary
# links privately) nor a layer above or beside it. Its resources are data in the window system's
# format, and see that format alone.
ovani_include_checks(InstallerLayers ovani-common SEES installer/common/state.h boundary/host.h product/names.h
  NOT arvos/window/model.h arvos/host.h installer/detection/detection.h)
ovani_include_checks(InstallerLayers ovani-detection SEES installer/detection/detection.h installer/common/state.h
  NOT arvos/window/model.h arvos/host.h installer/install/worker.h installer/removal/uninstall.h)
ovani_include_checks(InstallerLayers ovani-install SEES installer/install/worker.h installer/detection/detection.h
  NOT arvos/window/model.h arvos/host.h installer/removal/uninstall.h installer/dialogs/installer_dialog.h)
ovani_include_checks(InstallerLayers ovani-removal SEES installer/removal/uninstall.h installer/detection/detection.h
  NOT arvos/window/model.h arvos/host.h installer/install/worker.h installer/dialogs/installer_dialog.h)
ovani_include_checks(InstallerLayers ovani-dialogs SEES installer/dialogs/installer_dialog.h installer/install/worker.h
  installer/removal/uninstall.h NOT arvos/window/model.h arvos/host.h installer/startup/startup.h)
ovani_include_checks(InstallerLayers ovani-startup SEES installer/startup/startup.h
  NOT arvos/window/model.h arvos/host.h arvos/display/display.h)
ovani_include_checks(InstallerLayers ovani-resources SEES installer/resources/resources.h arvos/window/templates.h
  NOT arvos/host.h arvos/window/model.h installer/dialogs/installer_dialog.h)
ovani_include_checks(InstallerLayers ovani-setup SEES installer/startup/startup.h boundary/process.h
  NOT arvos/host.h arvos/window/resources.h)

# The host, text < core < window system < displays, knows nothing of the boundary, the installer
# or the product; the graphical display's module sees the types of the interface it is handed,
# and nothing of the host that it could call.
ovani_include_checks(HostLayers arvos-text SEES arvos/text/codepage.h NOT arvos/host.h)
ovani_include_checks(HostLayers arvos-core SEES arvos/host.h arvos/shell.h arvos/text/codepage.h
  NOT arvos/window/model.h arvos/display/display.h installer/dialogs/installer_dialog.h boundary/host.h product/names.h)
ovani_include_checks(HostLayers arvos-window SEES arvos/window/model.h arvos/host.h
  NOT arvos/display/display.h installer/dialogs/installer_dialog.h boundary/host.h)
ovani_include_checks(HostLayers arvos-display SEES arvos/display/display.h arvos/window/model.h
  NOT arvos/display/gui/render.h installer/common/state.h boundary/host.h)
ovani_include_checks(HostLayers arvos-gui SEES arvos/display/gui/screen.h arvos/display/gui_module.h arvos/window/units.h
  arvos/display/desktop_controller.h NOT arvos/host.h arvos/display/gui.h arvos/window/model.h arvos/shell.h arvos/display/display.h boundary/host.h)
ovani_include_checks(HostLayers arvos-gui-render SEES arvos/display/gui/render.h
  NOT arvos/host.h arvos/window/model.h arvos/display/display.h)

# The programs beside the host see what they link: the product and the trial program the
# interfaces they serve, and no more.
ovani_include_checks(ProgramLayers ovani-product SEES arvos/class_interface.h product/names.h
  NOT arvos/host.h installer/common/names.h)
ovani_include_checks(ProgramLayers arvos-probe SEES arvos/trial_protocol.h arvos/trial_wait.h tools/probe/loader.h
  NOT arvos/host.h arvos/modules.h arvos/module_probe.h)
ovani_include_checks(ProgramLayers arvos-command SEES arvos/host.h tools/arvos/commands.h
  NOT boundary/host.h installer/common/state.h)
