#pragma once
// The system's reason for a failure, in words. Tarvolin speaks English, so the reason does
// too, in the words of the C locale, whatever language the user's locale gives the system's
// own messages: "No such file or directory", never "Datei oder Verzeichnis nicht gefunden"
// inside an English sentence.
#include <exception>
#include <string>

namespace rtl {

// The reason for an errno value.
std::string SystemReason(int errnoValue);

// What an exception says, for the exception report: its what(), except that the reason of
// a system error (std::system_error of the system's or the generic category, as a thread
// that cannot be started raises) is given in the C locale's words.
std::string ExceptionText(const std::exception& e);

}  // namespace rtl
