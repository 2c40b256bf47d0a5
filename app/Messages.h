// What the program says on standard error, in one voice: errors and
// warnings begin with "dropminer: ", --quiet is checked here, and the
// updating progress line of a batch run on a terminal is cleared before
// anything else is written. Safe to call from any thread. The texts given
// are in the language of the messages (Language.h) already.
#pragma once

#include <cstdio>
#include <string>

namespace Messages {

// With quiet set only errors and alerts are written.
void SetQuiet(bool quiet);
// Where the messages go (standard error unless a test says otherwise) and
// whether it is a terminal, on which Progress keeps one line updating.
void SetStream(std::FILE* stream, bool terminal);
// Standard error, and whether it is a terminal.
void UseStandardError();

// "dropminer: text", always written.
void Error(const std::string& text);
// "dropminer: warning: text" ("предупреждение" in Russian); not with --quiet.
void Warning(const std::string& text);
// A line of a run's report as it is (a page's line, the summary); not with --quiet.
void Note(const std::string& text);
// A line of a run's report that --quiet does not hold back: a failed page,
// the summary of a run that did not get through its list.
void Alert(const std::string& text);
// The progress line: on a terminal one line that the next one replaces,
// elsewhere a Note.
void Progress(const std::string& line);

// What a system error number means, in the language of the messages: the
// program's own words for the errors it reports, the system's text for any
// other.
std::string SystemText(int error);

}  // namespace Messages
