#pragma once
// The help engine: opens a help file at the topic of a context number.
#include <functional>
#include <string>

class QWidget;

inline constexpr unsigned HELP_CONTEXT = 0x0001;
inline constexpr unsigned HELP_QUIT = 0x0002;
inline constexpr unsigned HELP_CONTENTS = 0x0003;

// Returns whether the engine could carry out the command.
bool WinHelp(QWidget* owner, const std::string& helpFile, unsigned command, unsigned long data);

// Tests replace the engine to see the calls; an empty function restores the real one.
using HelpEngineFn = std::function<bool(QWidget*, const std::string&, unsigned, unsigned long)>;
void SetHelpEngine(HelpEngineFn engine);
