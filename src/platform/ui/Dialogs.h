#pragma once
// The two message dialogs: a plain one with OK, and one with a kind, an icon and buttons.
#include <string>

// The text and one OK button, captioned with the executable's file name, centred on the
// monitor of the window it belongs to (ExecModal).
void ShowMessage(const std::string& text);

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of the standard message dialog, combined with |.
inline constexpr unsigned mbYes = 0x01;
inline constexpr unsigned mbNo = 0x02;
inline constexpr unsigned mbOK = 0x04;
inline constexpr unsigned mbCancel = 0x08;
inline constexpr unsigned mbHelp = 0x10;
inline constexpr unsigned mbAbort = 0x20;
inline constexpr unsigned mbRetry = 0x40;
inline constexpr unsigned mbIgnore = 0x80;
inline constexpr unsigned mbYesNoCancel = mbYes | mbNo | mbCancel;

// Answers of the standard message dialog.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// The caption names the type ("Warning", "Error", "Information", "Confirm"); the first
// button is the default; Esc and the close box answer Cancel when it is offered.
int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons, long helpContext);
