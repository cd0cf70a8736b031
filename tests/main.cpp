// The tests' program. Like the installer's, it hands its resources to the host as it starts, so
// the installer's code that the tests run in this process finds its dialogs and texts. Its
// language is English.
#include <gtest/gtest.h>

#include <cstdlib>

#include "arvos/window/resources.h"
#include "installer/resources/resources.h"

int main(int argc, char** argv) {
  // Whatever the locale of the machine that runs them, the tests read English unless one chooses
  // another language; the programs they start inherit it.
  ::setenv("ARVOS_LANGUAGE", "en", 1);
  arvos::window::SetProgramResources(&ProgramResources);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
