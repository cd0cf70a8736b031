// ARVOS_REPORT: the program's outcome as one JSON object, written whole when the program ends.
// It is read from what the program showed, as the boundary passed it on: every message box
// with its text and answer, the status line's texts, the files it copied and deleted; and
// from the host afterwards: the product's classes and objects, and whether its files are there.
#pragma once

#include <initializer_list>
#include <string>

#include "boundary/boundary.h"

namespace boundary {

// Whether ARVOS_REPORT names a file: only then does the boundary tell calls to WatchCall.
bool Reporting();

// Notes the start of the program, from which the report's duration counts.
void StartRunReport();

// One call through the boundary, with its result as the trace writes it.
void WatchCall(const char* operation, std::initializer_list<TraceArg> args, const std::string& result);

// Writes the report, when one is asked for; an error is said on stderr. For the program's end.
void WriteRunReport();

// The process's status at the program's end, after WriteRunReport: the program's own, or with
// ARVOS_EXIT_STATUS=outcome the status of the run's outcome (a table of them here, in the
// manual and beside the report's schema), or that of a report that could not be written.
int ExitStatus(int programStatus);

// The program ends in a module's code, not by the installer: it crashed there (`crashed`), or
// the module called the process's end. The report's outcome says so and names the class and
// the hook, whatever the status line said before.
void NoteModuleEnd(const std::string& className, const char* hook, bool crashed);

// The outcome a status text decides, or nullptr for a text that decides none. For the tests.
const char* OutcomeOfStatus(const std::string& status);

}  // namespace boundary
