// The program's own colours stay readable in a light theme and in a dark one, switched to while
// the window is open: the pixels of each text against the pixels behind it, as painted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QStyle>
#include <string>

#include "app/AboutBox.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/Memo.h"
#include "support/WindowDriver.h"

namespace {

// The colours GTK's dark Adwaita gives Qt (the gtk3 platform theme, GTK_THEME=Adwaita:dark).
QPalette DarkPalette() {
    // Each setColor call without a colour group sets the active, inactive and disabled groups
    // alike, so a window without the keyboard shows the same colours. Roles not set here keep what
    // a default QPalette holds.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    p.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::Text, QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::Button, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x3e, 0x3e, 0x3e));
    p.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    p.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
    p.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    return p;
}

struct Shown {
    QColor behind;  // the colour most of the control is painted in
    QColor text;    // the pixel that stands out from it the most
    // Stays 0 only when the grab has no pixels, which then fails the readability check.
    double contrast = 0;
};

// Renders the control off screen and counts its pixels by colour. The commonest colour is taken as
// the background, and the colour with the highest contrast to it as the text. This holds only
// while the background covers more pixels than any other single colour.
Shown AsPainted(QWidget* control) {
    // One fixed opaque format, so that equal colours give equal map keys.
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    Shown s;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The map runs in ascending key order and a tie keeps the first: with 50 black and 50
        // white pixels, black is the background.
        if (it.value() > most) {
            most = it.value();
            s.behind = QColor(it.key());
        }
    }
    s.text = s.behind;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Smoothed glyph edges are blends of text and background, with less contrast than the full
        // text colour, so the maximum passes over them.
        const double c = ContrastRatio(QColor(it.key()), s.behind);
        if (c > s.contrast) {
            s.contrast = c;
            s.text = QColor(it.key());
        }
    }
    return s;
}

class ThemeContrastTest : public ::testing::Test {
  protected:
    // The palette belongs to the whole application and would otherwise carry over into later
    // tests.
    void TearDown() override { QApplication::setPalette(light); }
    // Taken from the style, not from the application's current palette.
    const QPalette light = QApplication::style()->standardPalette();
    WindowDriver d;
    TAboutbx about;
};

TEST_F(ThemeContrastTest, EveryFixedColourStaysReadableInALightAndADarkTheme) {
    // The third pass checks the way back, where a colour adjusted for the dark theme could linger.
    const struct {
        const char* theme;
        QPalette palette;
    } themes[] = {{"light", light}, {"dark", DarkPalette()}, {"light again", light}};
    for (const auto& t : themes) {
        SCOPED_TRACE(t.theme);
        QApplication::setPalette(t.palette);
        // Lets events queued by the palette change be handled before the controls are grabbed.
        QApplication::processEvents();
        // A window opened in the theme, and the one open since the program started.
        WindowDriver opened;
        // Built after the switch and destroyed at the end of the pass, unlike the fixture's d and
        // about, which live through all three themes.
        const TAboutbx openedAbout;
        const struct {
            const char* control;
            QWidget* widget;
            // An invalid QColor() means that only the contrast is checked.
            QColor behind;  // what the control is to be painted on
        } controls[] = {
            {"the quote line", opened->Label1, t.palette.color(QPalette::Button)},
            {"the quote line, open before", d->Label1, t.palette.color(QPalette::Button)},
            {"the About box's text", openedAbout.Infobox->viewport(), QColor()},
            {"the About box's text, open before", about.Infobox->viewport(), QColor()},
            {"the About box's details line", about.Informer, QColor(Qt::white)},
        };
        for (const auto& c : controls) {
            SCOPED_TRACE(c.control);
            const Shown shown = AsPainted(c.widget);
            EXPECT_GE(shown.contrast, kReadableContrast)
                << shown.text.name().toStdString() << " on " << shown.behind.name().toStdString();
            if (c.behind.isValid()) {
                // Names are compared as #rrggbb, so a failure prints both colours legibly.
                EXPECT_EQ(shown.behind.name().toStdString(), c.behind.name().toStdString())
                    << "not on the colour it belongs on";
            }
        }
    }
    // Where the designed colour is readable, it is the one shown.
    EXPECT_EQ(d->Label1->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x80));
}

TEST(ReadableOn, KeepsAReadableColourAndMovesAnotherTheLeastAwayFromItsBackground) {
    const QColor purple(0x80, 0x00, 0x80);
    const QColor teal(0x00, 0x80, 0x80);
    const struct {
        const char* name;
        QColor colour;
        QColor background;
        bool kept;
        // Read only for colours that are not kept: whether the result must have a higher luminance
        // than the original.
        bool lighter;
    } cases[] = {
        {"purple on a light button face", purple, QColor(0xef, 0xef, 0xef), true, false},
        {"purple on a dark button face", purple, QColor(0x32, 0x32, 0x32), false, true},
        {"purple on black", purple, Qt::black, false, true},
        {"teal behind black text", teal, Qt::black, false, true},
        {"light grey on white", QColor(0xc0, 0xc0, 0xc0), Qt::white, false, false},
        {"black on white", Qt::black, Qt::white, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor readable = ReadableOn(c.colour, c.background);
        EXPECT_GE(ContrastRatio(readable, c.background), kReadableContrast);
        if (c.kept) {
            EXPECT_EQ(readable, c.colour);
            continue;
        }
        EXPECT_NE(readable, c.colour);
        // Grey on white must get darker, purple on black lighter.
        EXPECT_EQ(RelativeLuminance(readable) > RelativeLuminance(c.colour), c.lighter);
        // No further than it takes.
        EXPECT_LT(ContrastRatio(readable, c.background), kReadableContrast + 0.25);
    }
    // The luminances are 0 and 1, so the ratio is (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    // Luminances of about 0.0615 and 0.0319 give 0.1115 / 0.0819, or 1.36, which is why purple is
    // not kept on the dark button face.
    EXPECT_NEAR(ContrastRatio(purple, QColor(0x32, 0x32, 0x32)), 1.36, 0.01);
}

}  // namespace
