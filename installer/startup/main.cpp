// The program's entry, handed to the host, which gives argument 0 as an Arvos path.
#include "boundary/process.h"
#include "installer/resources/resources.h"
#include "installer/startup/startup.h"

int main(int argc, char** argv) { return RunProgram(InstallerEntry, &ProgramResources, argc, argv); }
