// Which display a program gets when the window cannot be had: the module missing, or no
// graphical session to connect to. Each falls back with one note, here to the headless display
// since a test has no terminal.
#include "tests/support/setup_program.h"

namespace gui_test {
namespace {

class GuiChoice : public testing_support::SetupProgram {};

TEST_F(GuiChoice, FallsBackWithOneNote) {
  struct Case {
    const char* name;
    bool withModule;
    const char* note;
  };
  const Case cases[] = {
      {"no X server at that display", true, "no graphical session could be opened"},
      {"the module is missing", false, "arvos-gui.so is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshHost();
    std::string program = ProgramCopy(std::string("copy-") + (c.withModule ? "with" : "without"), {"OVANI.DLL", "OVANI.HLP"});
    if (c.withModule)
      std::filesystem::copy_file(std::filesystem::path(DistFolder()) / "arvos-gui.so",
                                 std::filesystem::path(program).parent_path() / "arvos-gui.so",
                                 std::filesystem::copy_options::overwrite_existing);
    // No terminal and no session: the graphical display cannot open, and the headless one
    // takes its place and closes the dialog by itself.
    testing_support::Outcome run = Run(program, {}, {{"ARVOS_DISPLAY", "gui"}, {"DISPLAY", ":7999"},
                                                    {"SDL_VIDEODRIVER", "x11"}, {"ARVOS_ANSWERS", "press:2"}});
    ASSERT_EQ(run.status, 0) << run.err;
    int notes = 0;
    for (const std::string& line : run.transcript)
      if (line.find(c.note) != std::string::npos) {
        ++notes;
        EXPECT_NE(line.find("using the headless display"), std::string::npos) << line;
      }
    EXPECT_EQ(notes, 1) << run.err;
    EXPECT_NE(run.err.find(testing_support::kDialogShown), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace gui_test
