#pragma once
// The text of the help window: a topic shown as a document that the keyboard moves through
// (a caret that the arrows move, Tab from link to link, Enter follows the link), and that
// assistive technology reads as a document named for its topic, its links as links.
#include <QTextBrowser>
#include <QUrl>
#include <memory>
#include <vector>

#include "platform/help/HelpTextReading.h"

class THelpText : public QTextBrowser {
    Q_OBJECT
  public:
    explicit THelpText(QWidget* parent);

    struct Link {
        int start;  // position of the link's first character in the document
        int end;    // position after its last one
        QString text;
        QUrl target;
    };

    // Shows a topic: its title names the document.
    void ShowTopic(const QString& title, const QString& markdown);
    QString Title() const { return title_; }

    // The links of the topic shown, in the order of the text.
    const std::vector<Link>& Links() const;
    // The link that the keyboard has selected (Tab), or -1.
    int SelectedLink() const;
    // Follows the link as Enter or a click does.
    void FollowLink(int index);
    // Selects the link as Tab does.
    void SelectLink(int index);
    // While a topic replaces the one shown, the text's changes are no news to assistive
    // technology: its document is told once, as the new topic.
    bool Replacing() const { return replacing_; }
    // The text as assistive technology reads it (HelpTextReading.h), made anew after a change.
    const THelpReading& Reading() const;

  protected:
    bool focusNextPrevChild(bool next) override;
    // The text's pop-up menu opens on the Menu key and on Shift+F10, on its first item that
    // can be chosen, which a screen reader then reads; from the mouse on no item.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Back from its menu the text has the keys again, which the toolkit does not tell.
    void focusInEvent(QFocusEvent* event) override;

  signals:
    // A new topic is shown: what assistive technology holds of the old one is gone.
    void topicShown();

  private:
    // Tells assistive technology of the link that Tab selected.
    void AnnounceSelectedLink();
    // Tells it of the new topic, so that a screen reader says its title.
    void AnnounceTopic();

    QString title_;
    mutable std::vector<Link> links_;
    mutable bool linksKnown_ = false;
    mutable std::unique_ptr<THelpReading> reading_;
    bool replacing_ = false;
};
