#include "platform/rtl/Bytes.h"

#include <QStringDecoder>

namespace rtl {

QString Decode(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Encode(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace rtl
