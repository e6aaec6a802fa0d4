#pragma once
// The run time's exception classes. Message() is what the exception report shows.
#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that is not a number where a number is needed.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A failed file operation; Code is the run time's I/O error number.
class EInOutError : public Exception {
  public:
    EInOutError(int code, const std::string& message) : Exception(message), Code(code) {}
    int Code;
};

// An index outside a list.
class EListError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace rtl
