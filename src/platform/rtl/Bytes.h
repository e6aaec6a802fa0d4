#pragma once
// URL lines and replies are bytes. They are shown decoded (UTF-8 where valid, Latin-1
// otherwise) and written back unchanged from where they are kept.
#include <QString>
#include <string>
#include <string_view>

namespace rtl {

QString Decode(std::string_view bytes);
// The search text and other typed texts are taken as UTF-8.
std::string Encode(const QString& text);

}  // namespace rtl
