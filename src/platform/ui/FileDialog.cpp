#include "platform/ui/FileDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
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

namespace {

// Each label of the dialog names the field beside it: a screen reader reads a label that
// names no field with the dialog's title ("Open dialog Files of type:").
void LabelTheFields(QFileDialog& dialog) {
    for (const auto& [label, field] :
         {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}}) {
        auto* l = dialog.findChild<QLabel*>(QLatin1String(label));
        auto* f = dialog.findChild<QWidget*>(QLatin1String(field));
        if (l != nullptr && f != nullptr && l->buddy() == nullptr) {
            l->setBuddy(f);
        }
    }
}

}  // namespace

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
    LabelTheFields(dialog);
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
