#include "net/HostName.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>

#include "platform/rtl/Bytes.h"

std::string AsciiHostName(const std::string& name) {
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return name;
    }
    const QByteArray ace = QUrl::toAce(rtl::Decode(name));
    if (ace.isEmpty()) {
        return name;
    }
    return ace.toStdString();
}
