// The tests' program. Like the installer's, it hands its resources to the host as it starts, so
// the installer's code that the tests run in this process finds its dialogs and texts.
#include <gtest/gtest.h>

#include "arvos/window/resources.h"
#include "installer/resources/resources.h"

int main(int argc, char** argv) {
  arvos::window::SetProgramResources(&ProgramResources);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
