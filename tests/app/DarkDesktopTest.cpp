// The window on a dark desktop (GTK's dark Adwaita, through Qt's GTK theme, as in a GNOME
// session with the dark style): the quote line, as the X server shows it, stands out from
// what is behind it. The screen's picture of the window is left in dark-desktop.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <string>

#include "platform/ui/Contrast.h"
#include "support/DesktopKeys.h"
#include "support/WindowDriver.h"

namespace {

TEST(DarkDesktopTest, TheQuoteLineStandsOutFromTheDarkButtonFace) {
    const std::string missing = DesktopKeysMissing();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const QColor face = QApplication::palette().color(QPalette::Button);
    ASSERT_LT(RelativeLuminance(face), 0.1)
        << "the desktop's theme is not dark: its button face is " << face.name().toStdString();
    WindowDriver d;
    ASSERT_TRUE(WaitFor([&d] { return d->windowHandle()->isExposed(); }, 5000));
    QLabel* quote = d->Label1;
    // What the X server shows, once the window has painted.
    const QRect line(quote->mapToGlobal(QPoint(0, 0)), quote->size());
    QImage shot;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = quote->screen()
                       ->grabWindow(0, line.x(), line.y(), line.width(), line.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
            return !shot.isNull() && QColor(shot.pixel(1, line.height() - 2)) == face;
        },
        5000))
        << "the quote line is not painted on the button face";
    const QRect window = d->frameGeometry();
    d->screen()
        ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
        .save("dark-desktop.png");
    double best = 0;
    QColor text = face;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel(shot.pixel(x, y));
            if (ContrastRatio(pixel, face) > best) {
                best = ContrastRatio(pixel, face);
                text = pixel;
            }
        }
    }
    EXPECT_GE(best, kReadableContrast)
        << text.name().toStdString() << " on " << face.name().toStdString();
}

}  // namespace
