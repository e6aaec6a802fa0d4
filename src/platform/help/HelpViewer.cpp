#include "platform/help/HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

#ifndef TARVOLIN_DATADIR
#define TARVOLIN_DATADIR "../share/tarvolin"
#endif

std::map<int, HelpTopic> ParseHelpFile(const QString& text) {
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
            current = &topics[m.captured(1).toInt()];
            current->title = m.captured(2).trimmed();
            current->markdown.clear();
            continue;
        }
        if (current != nullptr) {
            current->markdown += line + '\n';
        }
    }
    return topics;
}

THelpViewer& THelpViewer::Instance() {
    static THelpViewer* viewer = new THelpViewer();
    return *viewer;
}

THelpViewer::THelpViewer() : QWidget(nullptr, Qt::Window), browser_(new QTextBrowser(this)) {
    setObjectName("HelpViewer");
    browser_->setObjectName("HelpText");
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(520, 480);
}

QStringList THelpViewer::SearchFolders() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    QString data = QStringLiteral(TARVOLIN_DATADIR);
    if (QDir::isRelativePath(data)) {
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
        box.exec();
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
        box.exec();
        return false;
    }
    file_ = path;
    context_ = context;
    setWindowTitle(it->second.title.isEmpty() ? QStringLiteral("Tarvolin Help") : it->second.title);
    browser_->setMarkdown(it->second.markdown);
    show();
    raise();
    return true;
}
