/*
 * Builds a message box, runs it through ExecModal and, for MessageDlg, turns the button pressed
 * into an answer. One table ties each button flag to the toolkit's button and its answer. The rows
 * whose buttons were added are remembered, and the same rows are used to read the result.
 */
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/rtl/Bytes.h"
#include "platform/ui/FocusReturn.h"

void ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon,
                    QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                    rtl::Decode(text), QMessageBox::Ok);
    box.setObjectName("ShowMessage");
    box.setWindowModality(Qt::ApplicationModal);
    box.setEscapeButton(QMessageBox::Ok);
    ExecModal(box);
}

int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons, long /*helpContext*/) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    switch (type) {
        case TMsgDlgType::mtWarning:
            icon = QMessageBox::Warning;
            caption = "Warning";
            break;
        case TMsgDlgType::mtError:
            icon = QMessageBox::Critical;
            caption = "Error";
            break;
        case TMsgDlgType::mtInformation:
            icon = QMessageBox::Information;
            caption = "Information";
            break;
        case TMsgDlgType::mtConfirmation:
            icon = QMessageBox::Question;
            caption = "Confirm";
            break;
        case TMsgDlgType::mtCustom:
            caption = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
            break;
    }
    struct Choice {
        unsigned flag;
        QMessageBox::StandardButton button;
        int answer;
    };
    // The order of these rows, not of the flag bits, decides the default button: mbOK | mbCancel
    // makes OK the default, mbYesNoCancel makes Yes. The OK row must stay at index 2, where the
    // fallback below takes it.
    static const Choice kChoices[] = {
        {mbYes, QMessageBox::Yes, mrYes},
        {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore},
        {mbHelp, QMessageBox::Help, mrNone},
    };
    QMessageBox box(icon, caption, rtl::Decode(text));
    box.setObjectName("MessageDlg");
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<const Choice*> offered;
    for (const Choice& c : kChoices) {
        if ((buttons & c.flag) != 0) {
            box.addButton(c.button);
            offered.push_back(&c);
        }
    }
    // With no known flag set, as for buttons == 0, front() below would have nothing to return, so
    // the box gets OK and can answer mrOk.
    if (offered.empty()) {
        box.addButton(QMessageBox::Ok);
        offered.push_back(&kChoices[2]);
    }
    box.setDefaultButton(offered.front()->button);
    // Without mbCancel, the choice of what Esc does is left to the toolkit.
    if ((buttons & mbCancel) != 0) {
        box.setEscapeButton(QMessageBox::Cancel);
    }
    ExecModal(box);
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice* c : offered) {
        if (clicked == box.button(c->button)) {
            return c->answer;
        }
    }
    // Reached when the clicked button matches no offered row, as when clickedButton() is null.
    return mrCancel;
}
