#pragma once
// The help viewer window. A help file is Markdown text in which each topic begins with
// a line "@topic N Title"; N is the context number that opens it. A link to "topic:N"
// opens topic N; no other link is followed. Esc and Ctrl+W close the window.
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <string>

class THelpText;
class QUrl;

struct HelpTopic {
    QString title;
    QString markdown;
};

// Splits a help file's text into its topics by context number.
std::map<int, HelpTopic> ParseHelpFile(const QString& text);

class THelpViewer : public QMainWindow {
    Q_OBJECT
  public:
    static THelpViewer& Instance();

    // Finds the file, shows the topic; tells the user when the file or topic is missing.
    bool ShowContext(const std::string& helpFile, int context);
    // What a click on a link does: a topic link opens its topic in this window.
    void OpenLink(const QUrl& link);
    // The context number of a topic link, or -1 for any other link.
    static int TopicOfLink(const QUrl& link);

    // Where a help file is looked for, in this order: beside the executable, in the
    // installed data folder, in the working directory. Names match without regard to case.
    static QStringList SearchFolders();
    static QString FindHelpFile(const QString& name);

    QString CurrentFile() const { return file_; }
    int CurrentContext() const { return context_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

    // The size it opens in, where the monitor has room for it.
    static constexpr QSize kDesignedSize{520, 480};

  private:
    THelpViewer();
    // Shows the window in front of the program's others, with the keyboard.
    void BringToFront();
    THelpText* browser_;
    QPointer<QWidget> returnTo_;
    QString file_;
    int context_ = -1;
};
