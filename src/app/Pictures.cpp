#include "app/Pictures.h"

#include "app/pictures/cross.xpm"
#include "app/pictures/exit.xpm"
#include "app/pictures/find.xpm"
#include "app/pictures/keepfalse.xpm"
#include "app/pictures/keeptrue.xpm"
#include "app/pictures/open.xpm"
#include "app/pictures/save.xpm"
#include "app/pictures/tick.xpm"

// The icon's resources live in this static library; naming them keeps them linked in.
static void LoadIconResources() {
    Q_INIT_RESOURCE(icon);
}

namespace pictures {
// 16 colours are plenty for these; RGB32 keeps the silver exact for the list's copy.
QImage Tick() {
    return QImage(tick_xpm).convertToFormat(QImage::Format_RGB32);
}
QImage Cross() {
    return QImage(cross_xpm).convertToFormat(QImage::Format_RGB32);
}
QImage OpenGlyphs() {
    return QImage(open_xpm);
}
QImage SaveGlyphs() {
    return QImage(save_xpm);
}
QImage ExitGlyphs() {
    return QImage(exit_xpm);
}
QImage FindGlyphs() {
    return QImage(find_xpm);
}
QImage KeepTrueGlyphs() {
    return QImage(keeptrue_xpm);
}
QImage KeepFalseGlyphs() {
    return QImage(keepfalse_xpm);
}
QIcon BuiltInIcon() {
    LoadIconResources();
    QIcon icon;
    for (const char* size : {"16", "32", "48", "64", "128"}) {
        icon.addFile(QStringLiteral(":/tarvolin/icon/%1.png").arg(QLatin1String(size)));
    }
    return icon;
}
}  // namespace pictures
