// The result list after a scan: how its lines are drawn and what its commands make of them.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "platform/rtl/Bytes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "support/Watchdog.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using namespace std::string_literals;

class ResultListTest : public ::testing::Test {
  protected:
    // Lines as a scan leaves them: "t" marks a ticked line, anything else a crossed one.
    void Results(const std::vector<std::pair<std::string, bool>>& lines) {
        for (const auto& [text, ticked] : lines) {
            d->ListBox1->Add(text, ticked ? d->Ptick->Picture() : d->pCross->Picture());
        }
        d->LookBusy(d.window());
        d->LookBusyFinished(d.window());
    }
    void Select(std::initializer_list<int> rows) {
        for (int r : rows) {
            d->ListBox1->SetSelected(r, true);
        }
    }
    // A wait for the disk has a bound: one whose end never comes fails the test with what
    // it waited for, instead of hanging it.
    Watchdog watchdog{std::chrono::seconds(40)};
    WindowDriver d;
};

std::vector<std::pair<std::string, bool>> Numbered(int count,
                                                   const std::function<bool(int)>& ticked) {
    // The predicate gets the zero-based index that also appears in the text, so line i is always
    // "host<i>/page".
    std::vector<std::pair<std::string, bool>> lines;
    for (int i = 0; i < count; ++i) {
        lines.emplace_back("host" + std::to_string(i) + "/page", ticked(i));
    }
    return lines;
}

TEST_F(ResultListTest, KeepTrueFromTheButtonAndFromTheMenuGiveTheSameList) {
    Results({{"a/", true}, {"b/", false}, {"c/", true}});
    QTest::mouseClick(d->SpeedTrue, Qt::LeftButton);
    // Taken as a copy, because the menu command below fills the same list again.
    const auto fromButton = d.UrlList();
    // A keep command hides the result list and disables its menu, so the finished state is
    // restored before the second command. The result lines themselves are still in ListBox1.
    d->LookBusyFinished(d.window());
    d->SaveTrue1->trigger();
    EXPECT_EQ(fromButton, (std::vector<std::string>{"a/", "c/"}));
    EXPECT_EQ(d.UrlList(), fromButton);
}

TEST_F(ResultListTest, KeepCommandsKeepTheMarkedLinesInOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> results;
        std::function<void(TFhtmlscanner*)> keep;
        std::vector<std::string> expected;
    };
    // Leaves out 3, 7, 11 and so on up to 199, which is 50 of the 200 lines, so 150 remain. The
    // predicate in the table must follow the same rule.
    std::vector<std::string> ticked150;
    for (int i = 0; i < 200; ++i) {
        if (i % 4 != 3) {
            ticked150.push_back("host" + std::to_string(i) + "/page");
        }
    }
    const Case cases[] = {
        {"three crossed of five",
         {{"1", true}, {"2", false}, {"3", false}, {"4", true}, {"5", false}},
         [](TFhtmlscanner* w) { w->SpeedFalse->click(); },
         {"2", "3", "5"}},
        {"150 ticked of 200", Numbered(200, [](int i) { return i % 4 != 3; }),
         [](TFhtmlscanner* w) { w->SaveTrue1->trigger(); }, ticked150},
        {"keep false from the menu",
         {{"x", true}, {"y", false}},
         [](TFhtmlscanner* w) { w->SaveFalse1->trigger(); },
         {"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Results appends, so without this the second case would also hold the five lines of the
        // first.
        d->ListBox1->Clear();
        Results(c.results);
        c.keep(d.window());
        EXPECT_EQ(d.UrlList(), c.expected);
        // The keep commands copy out of the result list and do not filter it in place; the crossed
        // lines must still be there after keeping the ticked ones.
        EXPECT_EQ(d.Results().size(), c.results.size()) << "the result list is left as it was";
    }
}

TEST_F(ResultListTest, KeepTrueWithNoneTickedEmptiesTheListAndStillTidiesUp) {
    // Old entries make the check for an empty list mean something: they must be replaced by
    // nothing, not left because no line was ticked.
    d.window()->FileBox->Assign({"old1", "old2"});
    Results({{"a", false}, {"b", false}});
    d->SpeedTrue->click();
    EXPECT_TRUE(d.UrlList().empty());
    // Even with nothing kept, the window leaves the result view: the list is hidden though still
    // enabled, the result commands are disabled and Save becomes available.
    EXPECT_FALSE(d->ListBox1->isVisible());
    EXPECT_TRUE(d->ListBox1->isEnabled());
    EXPECT_TRUE(d->SaveBtn->isEnabled());
    EXPECT_FALSE(d->ResultMenu->menuAction()->isEnabled());
    EXPECT_FALSE(d->SpeedTrue->isEnabled());
    EXPECT_FALSE(d->SpeedFalse->isEnabled());
    EXPECT_TRUE(d->SearchText->isEnabled());
    EXPECT_FALSE(d->findbutt->isEnabled());
}

TEST_F(ResultListTest, KeepSelectedKeepsTheSelectionOrSaysThereIsNone) {
    d.window()->FileBox->Assign({"old"});
    // Two ticked and two crossed lines, so that the later selection of "b" and "d" cannot be
    // confused with keeping the ticked ones.
    Results({{"a", true}, {"b", false}, {"c", true}, {"d", false}});
    {
        ModalAnswerer answerer;
        answerer.Press(QMessageBox::Ok);
        d->SaveSelected1->trigger();
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].text, "No lines are selected");
        EXPECT_EQ(answerer.Seen()[0].buttons, QStringList{"OK"});
        // The refusal must change nothing: the old list is kept, the results stay in view and
        // their menu stays enabled, so the user can select lines and try again.
        EXPECT_EQ(d.UrlList(), std::vector<std::string>{"old"});
        EXPECT_TRUE(d->ListBox1->isVisible());
        EXPECT_TRUE(d->ResultMenu->menuAction()->isEnabled());
        EXPECT_FALSE(d->SaveBtn->isEnabled());
    }
    // Selected in reverse on purpose; the kept lines must come out in list order, "b" before "d",
    // not in the order of selection.
    Select({3, 1});
    d->SaveSelected1->trigger();
    EXPECT_EQ(d.UrlList(), (std::vector<std::string>{"b", "d"}));
    EXPECT_TRUE(d->SaveBtn->isEnabled());
    EXPECT_FALSE(d->ResultMenu->menuAction()->isEnabled());
}

// A selection made of stretches as the mouse leaves them: ranges, single lines, a stretch
// taken back out of another, and a line selected twice.
TEST_F(ResultListTest, CopyAndKeepSelectedTakeExactlyTheLinesOfAScatteredSelection) {
    Results(Numbered(20, [](int i) { return i % 3 == 0; }));
    // Called before any model index is made, since the selection below goes through the model and
    // not through SetSelected.
    d->ListBox1->ShowPending();
    const auto row = [this](int r) { return d->ListBox1->model()->index(r, 0); };
    QItemSelectionModel* selection = d->ListBox1->selectionModel();
    // Ten rows, 0 to 9, are selected; taking out 3 and 4 leaves eight; row 7 is already in and
    // adds nothing; 15 makes nine; toggling 19, which was not selected, makes ten.
    selection->select(QItemSelection(row(0), row(9)), QItemSelectionModel::Select);
    selection->select(QItemSelection(row(3), row(4)), QItemSelectionModel::Deselect);
    selection->select(row(7), QItemSelectionModel::Select);
    selection->select(row(15), QItemSelectionModel::Select);
    selection->select(row(19), QItemSelectionModel::Toggle);
    const std::vector<int> rows = {0, 1, 2, 5, 6, 7, 8, 9, 15, 19};
    std::vector<std::string> lines;
    std::string text;
    for (int r : rows) {
        lines.push_back("host" + std::to_string(r) + "/page");
        text += lines.back() + "\r\n";
    }
    EXPECT_EQ(d->ListBox1->SelCount(), 10);
    // Copy runs before Keep Selected, which leaves the result view and disables the menu.
    d->Copy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
    d->SaveSelected1->trigger();
    EXPECT_EQ(d.UrlList(), lines);
}

TEST_F(ResultListTest, SaveWritesEveryLineOfTheLastScanWithCrLf) {
    TempDir dir;
    const std::string before = dir.Write("empty.txt", "stale contents");
    {
        ModalAnswerer answerer;
        answerer.Act(ChooseFile(before).act);
        const Watchdog::Step step(watchdog, "the Save's end: the disk never told that it was done");
        d->SaveItem->trigger();
        EXPECT_EQ(ReadFileBytes(before), "") << "an empty result list gives an empty file";
    }
    Results({{"a.example/x", true}, {"b\xe9/\0\x01"s, false}, {"c", true}});
    d->SpeedTrue->click();
    const std::string path = dir.Path("results.url");
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(path).act);
    watchdog.Enter("the Save's end: the disk never told that it was done");
    d->SaveBtn->click();
    watchdog.Leave();
    EXPECT_EQ(ReadFileBytes(path), "a.example/x\r\nb\xe9/\0\x01\r\nc\r\n"s);
}

TEST_F(ResultListTest, ASaveThatFailsIsReportedAndTheWindowGoesOn) {
    TempDir dir;
    Results({{"a", true}});
    d->SpeedTrue->click();
    ModalAnswerer answerer;
    const std::string path = dir.Path("no/such/folder/r.url");
    answerer.Act(ChooseFile(path).act).Press(QMessageBox::Ok);
    Application->Title = "Tarvolin";
    // A click is a message: what its handler raises goes to the exception report.
    QTest::mouseClick(d->SaveBtn, Qt::LeftButton);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text.toStdString(),
              path + " was not saved: No such file or directory");
    EXPECT_EQ(answerer.Seen()[1].caption, "Tarvolin");
    EXPECT_EQ(answerer.Seen()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(d.UrlList(), std::vector<std::string>{"a"});
    EXPECT_TRUE(d->SaveBtn->isEnabled());
}

TEST_F(ResultListTest, SaveCancelledWritesNothing) {
    TempDir dir;
    Results({{"a", true}});
    ModalAnswerer answerer;
    answerer.Act(CancelDialog().act);
    d->SaveItem->trigger();
    EXPECT_EQ(answerer.Pending(), 0u);
    // Hidden files too: a new file beside the chosen one has a hidden name.
    EXPECT_TRUE(
        QDir(QString::fromStdString(dir.Root()))
            .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST_F(ResultListTest, TheResultMenuEnablesDownloadAndBrowserForExactlyOneSelectedLine) {
    Results({{"a", true}, {"b", false}, {"c", true}});
    struct Case {
        std::initializer_list<int> selected;
        bool enabled;
    };
    for (const Case& c : {Case{{}, false}, Case{{1}, true}, Case{{0, 2}, false}}) {
        SCOPED_TRACE(c.selected.size());
        // Select only adds, so the rows of the case before must be cleared first.
        d->ListBox1->clearSelection();
        Select(c.selected);
        // The menu sets its items when it is about to show. Emitting the signal runs that step
        // without opening a pop-up, which would wait for the user.
        emit d->ResultMenu->aboutToShow();
        EXPECT_EQ(d->DownloadFile2->isEnabled(), c.enabled);
        EXPECT_EQ(d->CallBrowser1->isEnabled(), c.enabled);
        EXPECT_TRUE(d->SaveTrue1->isEnabled());
        EXPECT_TRUE(d->Copy1->isEnabled());
        EXPECT_TRUE(d->Downloadfile1->isEnabled()) << "the pop-up's item is never disabled";
    }
}

TEST_F(ResultListTest, CopyPutsTheSelectedLinesOnTheClipboard) {
    Results({{"one", true}, {"two", false}, {"three", true}, {"four", false}});
    QGuiApplication::clipboard()->setText("before");
    d->Copy1->trigger();
    // With no selection the clipboard must not be emptied or overwritten.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "nothing selected";
    Select({1, 3});
    // The other copy action, checked with a selection; it must fill both the clipboard, with CR LF
    // after each line, and the memo.
    d->Copy2->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "two\r\nfour\r\n");
    EXPECT_EQ(d->bMemo->Lines(), (std::vector<std::string>{"two", "four"}));
}

TEST_F(ResultListTest, CopyOfManyLinesPutsExactlyTheirBytesOnTheClipboard) {
    // Lines of every kind of byte a list may hold, in two selected stretches.
    std::vector<std::pair<std::string, bool>> lines;
    for (int i = 0; i < 3000; ++i) {
        std::string line = "http://host" + std::to_string(i) + "/caf\xc3\xa9, a title";
        if (i % 7 == 0) {
            line += " caf\xe9 in Latin-1\twith a tab";
        }
        lines.emplace_back(line, i % 2 == 0);
    }
    Results(lines);
    d->ListBox1->ShowPending();
    QItemSelection stretches;
    for (const auto& [first, last] : {std::pair{0, 1999}, std::pair{2500, 2999}}) {
        stretches.select(d->ListBox1->model()->index(first, 0),
                         d->ListBox1->model()->index(last, 0));
    }
    d->ListBox1->selectionModel()->select(stretches, QItemSelectionModel::Select);
    std::string expected;
    std::vector<std::string> copied;
    for (int i = 0; i < 3000; ++i) {
        if (i < 2000 || i >= 2500) {
            expected += lines[static_cast<std::size_t>(i)].first + "\r\n";
            copied.push_back(lines[static_cast<std::size_t>(i)].first);
        }
    }
    d->Copy1->trigger();
    // What a paste gets: the lines decoded as a whole, as the memo's text always was
    // (Latin-1, since some lines are), in the clipboard's UTF-8. bench_commands times it.
    const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pasted, nullptr);
    const QByteArray bytes = pasted->data("text/plain");
    const QByteArray want = QString::fromLatin1(expected).toUtf8();
    EXPECT_EQ(bytes.size(), want.size());
    EXPECT_TRUE(bytes == want) << "other bytes on the clipboard";
    EXPECT_TRUE(d->bMemo->Lines() == copied) << "the memo holds other lines";
}

TEST_F(ResultListTest, TheDownloadDialogIsTitledAndSavesOverAnExistingFileWithoutAsking) {
    testserver::ScriptedServer server("127.0.0.2", testserver::Reply("the new page"));
    TempDir dir;
    const std::string path = dir.Write("page.htm", "the old contents");
    Results({{"127.0.0.2/", true}});
    d->ListBox1->SetItemIndex(0);
    QString title;
    QString accept;
    {
        ModalAnswerer answerer;
        answerer.Act([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            accept = dialog->labelText(QFileDialog::Accept);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
            // The dialog's own button, as the user presses it.
            auto* box = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(box, nullptr);
            QPushButton* button = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                    button = qobject_cast<QPushButton*>(b);
                }
            }
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), "Save");
            button->click();
        });
        d->DownloadFile2->setEnabled(true);
        const Watchdog::Step step(watchdog,
                                  "the download's end: the disk never told that it was done");
        d->DownloadFile2->trigger();
        EXPECT_EQ(answerer.Seen().size(), 1u) << "no question before the file is replaced";
    }
    EXPECT_EQ(title, "Download File");
    EXPECT_EQ(accept, "Save");
    EXPECT_EQ(ReadFileBytes(path), "the new page");
    // Open, which shares the dialog, has no title of its own.
    ModalAnswerer answerer;
    answerer.Act([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        accept = dialog->labelText(QFileDialog::Accept);
        dialog->reject();
    });
    d->OpenItem->trigger();
    EXPECT_NE(title, "Download File");
    EXPECT_NE(accept, "Save");
}

// Draws result line `index` as the list would, on a canvas of the given background.
QImage DrawLine(TFhtmlscanner* w, int index, QColor background, QColor text) {
    QImage image(297, 16, QImage::Format_RGB32);
    // A colour that no caller draws with, so any pixel the handler leaves unpainted can be
    // recognised.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    TCanvas canvas(painter);
    canvas.BrushColor = background;
    canvas.FontColor = text;
    canvas.Font = w->ListBox1->font();
    w->ListBox1DrawItem(w->ListBox1, index, QRect(0, 0, 297, 16), 0, canvas);
    return image;
}

// Returns the topmost row holding a pixel of exactly the ink colour, or -1 when there is none. The
// search starts at x = 40, to the right of the picture, so a dark pixel in the mark is not taken
// for text. Smoothed edge pixels have other colours and do not count.
int FirstInkRow(const QImage& image, QColor ink) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 40; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == ink) {
                return y;
            }
        }
    }
    return -1;
}

TEST_F(ResultListTest, ALineShowsItsPictureOnTheLinesBackgroundAndItsTextBeside) {
    Results({{"HIGH text line", true}, {"HIGH text line", false}});
    struct Case {
        int index;
        QColor background;
        const TPicture* picture;
    };
    // Two different backgrounds, so that a picture drawn with a fixed white behind it would fail
    // on the second.
    for (const Case& c : {Case{0, Qt::white, d->Ptick->Picture()},
                          Case{1, QColor(0x30, 0x60, 0xC0), d->pCross->Picture()}}) {
        SCOPED_TRACE(c.index);
        const QImage image = DrawLine(d.window(), c.index, c.background, Qt::black);
        const QImage& bitmap = c.picture->Bitmap;
        int markPixels = 0;
        for (int y = 0; y < 16; ++y) {
            EXPECT_EQ(image.pixelColor(0, y), c.background);
            EXPECT_EQ(image.pixelColor(1, y), c.background);
            for (int x = 0; x < 18; ++x) {  // the picture up to where the text's cell starts
                const QColor source = bitmap.pixelColor(x, y);
                // Silver is the picture's transparent colour and must give way to the line's
                // background. The picture starts two pixels in, so its column 0 lands at x = 2 and
                // its column 17 at x = 19.
                const QColor expected = source == QColor(0xC0, 0xC0, 0xC0) ? c.background : source;
                EXPECT_EQ(image.pixelColor(x + 2, y), expected) << x << "," << y;
                markPixels += source != QColor(0xC0, 0xC0, 0xC0);
            }
            // Up to where the text starts; the text's own smoothing may make any grey.
            for (int x = 0; x < 20; ++x) {
                EXPECT_NE(image.pixelColor(x, y), QColor(0xC0, 0xC0, 0xC0)) << "silver left";
            }
            for (int x = 0; x < image.width(); ++x) {
                EXPECT_NE(image.pixelColor(x, y), QColor(Qt::magenta)) << "not filled";
            }
        }
        // Guards against a picture that is all silver, with which the comparisons above would pass
        // although no mark was drawn.
        EXPECT_GT(markPixels, 20);
        // Fails both when no text is found, which gives -1, and when the text touches the top row.
        EXPECT_GE(FirstInkRow(image, Qt::black), 1) << "text drawn";
    }
}

TEST_F(ResultListTest, NothingOfThePicturesRightHalfShows) {
    // The shortest lines a scan adds, of the narrowest letters, and a longer one; each is
    // drawn with each picture and, to compare, without one.
    const std::vector<std::string> texts = {"ii", "il", "1.", "www.example.com/"};
    for (const std::string& text : texts) {
        d->ListBox1->Add(text, d->Ptick->Picture());
        d->ListBox1->Add(text, d->pCross->Picture());
        d->ListBox1->Add(text, nullptr);
    }
    for (QColor background : {QColor(Qt::white), QColor(0x30, 0x60, 0xC0)}) {
        for (std::size_t t = 0; t < texts.size(); ++t) {
            SCOPED_TRACE(texts[t] + " on " + background.name().toStdString());
            // Each text takes three rows: ticked, crossed, and without a picture. For "1.", the
            // third text, these are rows 6, 7 and 8, and row 8 is the one to compare with.
            const int row = static_cast<int>(t) * 3;
            const QImage bare = DrawLine(d.window(), row + 2, background, Qt::black);
            for (int marked : {row, row + 1}) {
                const QImage line = DrawLine(d.window(), marked, background, Qt::black);
                // From the picture's 17th column on, the line looks as if it had none.
                for (int y = 0; y < 16; ++y) {
                    // The picture is drawn from x = 2, so x = 18 is its column 16, the 17th. The
                    // loop covers the 16 columns from there to x = 33, where short texts leave
                    // gaps that a leftover picture would show through.
                    for (int x = 18; x < 34; ++x) {
                        ASSERT_EQ(line.pixelColor(x, y), bare.pixelColor(x, y))
                            << "the picture shows at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(ResultListTest, TheMainWindowsFontPlacesTheTextNotTheListsFont) {
    Results({{"HIGH", true}});
    const int designed = FirstInkRow(DrawLine(d.window(), 0, Qt::white, Qt::black), Qt::black);
    ASSERT_GE(designed, 1);
    d->Font.Height = -9;  // (16 - 9) div 2 = 3 instead of (16 - 13) div 2 = 1
    EXPECT_EQ(FirstInkRow(DrawLine(d.window(), 0, Qt::white, Qt::black), Qt::black), designed + 2);
    // Put back first, so that the list's font is the one thing that differs from the first
    // drawing.
    d->Font.Height = -13;
    TFont bigger;
    bigger.Name = "Arial";
    bigger.Height = -11;
    bigger.Bold = true;
    // DrawLine hands this font to the canvas. Placing the text by it would give (16 - 11) div 2 =
    // 2 instead of 1, so the unchanged row shows that the window's font decides.
    d->ListBox1->setFont(MakeFont(bigger));
    EXPECT_EQ(FirstInkRow(DrawLine(d.window(), 0, Qt::white, Qt::black), Qt::black), designed);
}

TEST_F(ResultListTest, TheListDrawsSelectedLinesInTheHighlightColour) {
    d->resize(400, 400);
    Results({{"first", true}, {"second", false}});
    Select({1});
    d->ListBox1->SetItemIndex(1);
    // Without the focus ring, which the focused line carries over its colours.
    d->ListBox1->clearFocus();
    // Lets the pending updates run before the picture of the list is taken.
    QApplication::processEvents();
    const QImage shot = d->ListBox1->viewport()->grab().toImage();
    const QColor highlight = d->ListBox1->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = d->ListBox1->palette().color(QPalette::Active, QPalette::Base);
    // Lines are 16 pixels high, so y = 17 falls in the second, selected line and y = 1 in the
    // first, which is not selected.
    EXPECT_EQ(shot.pixelColor(2, 17), highlight);
    EXPECT_EQ(shot.pixelColor(2, 1), base);
    // Covers the picture's strip in both lines, 2 x 16 rows; the silver must be replaced on the
    // highlight colour as well as on the plain background.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 20; ++x) {
            EXPECT_NE(shot.pixelColor(x, y), QColor(0xC0, 0xC0, 0xC0)) << x << "," << y;
        }
    }
}

}  // namespace
