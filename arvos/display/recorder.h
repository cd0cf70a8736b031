// ARVOS_RECORD: a person's actions in the window or the terminal, written as lines of the
// answers' language (ARVOS_ANSWERS=@FILE replays them on the headless display). A button
// pressed is `press:ID`, a check box set `check:ID` or `uncheck:ID`, a field's text `type:ID:TEXT`
// with the text it holds once the person stops typing in it, Escape `key:Escape`, the system
// menu's Close `close`, a message box's answer `yes`, `no`, `ok` or `enter`. Moves of the focus
// are not written: every action of the language names what it acts on.
#pragma once

#include <string>

namespace arvos::display {

// Records into `path` from now on: the file is written anew, whole, after every action, so that
// a program that is killed leaves the actions taken until then.
void StartRecording(const std::string& path);
// Stops recording; the file keeps what was written.
void StopRecording();

}  // namespace arvos::display
