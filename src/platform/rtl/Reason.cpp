#include "platform/rtl/Reason.h"

#include <locale.h>
#include <string.h>

#include <system_error>

namespace rtl {

namespace {

// The C locale, made once: its texts are the system's own English ones.
locale_t CLocale() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

std::string SystemReason(int errnoValue) {
    const locale_t c = CLocale();
    if (c == static_cast<locale_t>(nullptr)) {
        return "error " + std::to_string(errnoValue);
    }
    // Copied at once: the text of an unknown number lives in a buffer of this thread's.
    return ::strerror_l(errnoValue, c);
}

std::string ExceptionText(const std::exception& e) {
    const std::string what = e.what();
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    if (system == nullptr || (system->code().category() != std::generic_category() &&
                              system->code().category() != std::system_category())) {
        return what;
    }
    // Its what() is the text it was raised with, ": ", and the reason in the user's locale.
    const std::string local = system->code().message();
    if (local.empty() || what.size() < local.size() ||
        what.compare(what.size() - local.size(), local.size(), local) != 0) {
        return what;
    }
    return what.substr(0, what.size() - local.size()) + SystemReason(system->code().value());
}

}  // namespace rtl
