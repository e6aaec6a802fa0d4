/*
 * Converts between byte strings and Qt text; validity is judged on the whole input, so one bad
 * byte makes all of it Latin-1.
 */
#include "platform/rtl/Bytes.h"

#include <QUtf8StringView>

namespace rtl {

QString Decode(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    if (QUtf8StringView(bytes.data(), size).isValidUtf8()) {
        return QString::fromUtf8(bytes.data(), size);
    }
    return QString::fromLatin1(bytes.data(), size);
}

std::string Encode(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace rtl
