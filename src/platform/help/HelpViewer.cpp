#include "platform/help/HelpViewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QRegularExpression>
#include <QShortcut>
#include <QUrl>

#include "platform/help/HelpText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FocusReturn.h"
#include "platform/ui/WindowPlace.h"

#ifndef TARVOLIN_DATADIR
#define TARVOLIN_DATADIR "../share/tarvolin"
#endif

std::map<int, HelpTopic> ParseHelpFile(const QString& text) {
    // The marker must start the line, and the title may be empty: "@topic 12 Printing" gives 12
    // and "Printing".
    static const QRegularExpression marker(QStringLiteral("^@topic\\s+(-?\\d+)\\s*(.*)$"));
    std::map<int, HelpTopic> topics;
    HelpTopic* current = nullptr;
    const QStringList lines = text.split('\n');
    for (QString line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const QRegularExpressionMatch m = marker.match(line);
        if (m.hasMatch()) {
            // A number met twice reuses its entry, and the later topic replaces the earlier one.
            // The pointer stays good while topics are added, since a std::map does not move its
            // elements.
            current = &topics[m.captured(1).toInt()];
            current->title = m.captured(2).trimmed();
            current->markdown.clear();
            continue;
        }
        // Lines ahead of the first marker belong to no topic and are dropped.
        if (current != nullptr) {
            current->markdown += line + '\n';
        }
    }
    return topics;
}

THelpViewer& THelpViewer::Instance() {
    // Never deleted, so no widget is destroyed at program exit after the application object is
    // gone. The first call needs that object to exist.
    static THelpViewer* viewer = new THelpViewer();
    return *viewer;
}

THelpViewer::THelpViewer() : QMainWindow(nullptr), browser_(new THelpText(this)) {
    setObjectName("HelpViewer");
    browser_->setObjectName("HelpText");
    // The browser would load any other link as a document of its own and show a blank
    // page for it: links are only reported, and OpenLink follows the topic links.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &THelpViewer::OpenLink);
    setCentralWidget(browser_);
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    resize(kDesignedSize);
}

int THelpViewer::TopicOfLink(const QUrl& link) {
    if (link.scheme() != QLatin1String("topic")) {
        return -1;
    }
    // "topic:12" has the path "12" and gives 12; "topic:abc" and "topic:-3" both give -1, which
    // OpenLink ignores.
    bool ok = false;
    const int topic = link.path().toInt(&ok);
    return ok && topic >= 0 ? topic : -1;
}

void THelpViewer::OpenLink(const QUrl& link) {
    const int topic = TopicOfLink(link);
    if (topic >= 0 && !file_.isEmpty()) {
        // file_ holds the full path found earlier, so FindHelpFile takes its absolute branch and
        // does not search the folders again.
        ShowContext(file_.toLocal8Bit().toStdString(), topic);
    }
}

QStringList THelpViewer::SearchFolders() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    QString data = QStringLiteral(TARVOLIN_DATADIR);
    if (QDir::isRelativePath(data)) {
        // A relative data folder counts from the executable, not the working directory: from
        // /opt/app/bin the default becomes /opt/app/share/tarvolin once cleaned.
        data = QDir(exeDir).filePath(data);
    }
    return {exeDir, QDir::cleanPath(data), QDir::currentPath()};
}

QString THelpViewer::FindHelpFile(const QString& name) {
    const QFileInfo given(name);
    if (given.isAbsolute()) {
        return given.isFile() ? given.filePath() : QString();
    }
    for (const QString& folder : SearchFolders()) {
        const QDir dir(folder);
        // Entries are bare file names, so a relative name with a folder part matches none of them.
        for (const QString& entry : dir.entryList(QDir::Files)) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                return dir.filePath(entry);
            }
        }
    }
    return QString();
}

bool THelpViewer::ShowContext(const std::string& helpFile, int context) {
    const QString name = QString::fromLocal8Bit(helpFile.c_str());
    const QString path = FindHelpFile(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        QMessageBox box(QMessageBox::Warning, "Help",
                        QString("Cannot find the help file \"%1\".").arg(name), QMessageBox::Ok);
        box.setObjectName("HelpMissing");
        ExecModal(box);
        return false;
    }
    const std::map<int, HelpTopic> topics = ParseHelpFile(QString::fromUtf8(file.readAll()));
    const auto it = topics.find(context);
    if (it == topics.end()) {
        QMessageBox box(
            QMessageBox::Warning, "Help",
            QString("The help file \"%1\" has no topic for context %2.").arg(name).arg(context),
            QMessageBox::Ok);
        box.setObjectName("HelpMissing");
        ExecModal(box);
        return false;
    }
    file_ = path;
    context_ = context;
    const QString title =
        it->second.title.isEmpty() ? QStringLiteral("Tarvolin Help") : it->second.title;
    setWindowTitle(title);
    // The window the help is asked from gets the keyboard back when the help closes.
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != this) {
        returnTo_ = active;
    }
    browser_->ShowTopic(title, it->second.markdown);
    BringToFront();
    return true;
}

void THelpViewer::BringToFront() {
    // A Wayland compositor raises a window and gives it the keyboard only when the program
    // asks with a token of the user's last input (xdg-activation), which not every compositor
    // offers (weston does not), and then the help would stay behind while the user waits for
    // it. Every compositor shows a newly mapped window in front, with the keyboard: a help
    // window that is open but not the active one is mapped afresh there.
    if (isVisible() && !isActiveWindow() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        hide();
    }
    if (!isVisible()) {
        // On the monitor of the window the help is asked from, and whole on it.
        QWidget* owner = returnTo_ != nullptr ? returnTo_.data() : nullptr;
        if (owner == nullptr && Application != nullptr) {
            owner = Application->MainForm;
        }
        OpenOnMonitorOf(*this, owner);
    }
    show();
    raise();
    activateWindow();
}

void THelpViewer::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // returnTo_ turns null by itself if that window was destroyed while the help was open.
    if (event->isAccepted() && returnTo_ != nullptr) {
        KeepFocusInView(returnTo_);
        ReturnToWindow(returnTo_);
    }
}
