#include "platform/ui/FileDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "platform/rtl/Bytes.h"
#include "platform/ui/FocusReturn.h"

void KeepNoDialogSettings() {
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(QSettings::NativeFormat, scope, "/dev/null");
        QSettings::setPath(QSettings::IniFormat, scope, "/dev/null");
    }
}

QStringList NameFiltersFromFilter(const std::string& filter) {
    const QStringList parts = rtl::Decode(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ').trimmed();
        // A description that already names its patterns is kept as the user reads it.
        if (description.endsWith("(" + patterns + ")")) {
            filters << description;
        } else {
            filters << description + " (" + patterns + ")";
        }
    }
    return filters;
}

TFileDialog::TFileDialog(Kind kind, const char* objectName)
    : kind_(kind), objectName_(objectName) {}

bool TFileDialog::Execute() {
    return Execute(std::string(), std::string());
}

bool TFileDialog::Execute(const std::string& title, const std::string& acceptLabel) {
    QFileDialog dialog;
    if (!title.empty()) {
        dialog.setWindowTitle(rtl::Decode(title));
    }
    dialog.setObjectName(objectName_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(kind_ == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!acceptLabel.empty()) {
        dialog.setLabelText(QFileDialog::Accept, rtl::Decode(acceptLabel));
    }
    const QStringList filters = NameFiltersFromFilter(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!FileName.empty()) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(FileName));
        const QFileInfo info(name);
        if (info.isAbsolute()) {
            dialog.setDirectory(info.absolutePath());
        }
        dialog.selectFile(name);
    }
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    FileName = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    return true;
}
