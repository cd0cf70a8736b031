// The program's entry, handed to the host, which gives argument 0 as an Arvos path.
#include "host/process.h"
#include "resources/resources.h"
#include "startup/startup.h"

int main(int argc, char** argv) { return RunProgram(InstallerEntry, &ProgramResources, argc, argv); }
