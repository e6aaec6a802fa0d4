#include "platform/ui/FileDialog.h"

#include <QAbstractFileIconProvider>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QSettings>

#include "platform/rtl/Bytes.h"
#include "platform/ui/FocusReturn.h"

namespace {

// Qt's dialog asks its icon provider for the icon and the type of every file it lists, the
// hidden ones too, on the GUI thread; Qt's own provider learns them from the file's content
// when its name does not tell (QAbstractFileIconProvider::type and icon ask QMimeDatabase,
// whose default match opens the file and reads its first bytes). A file on a stalled disk,
// or the new file of a Save that waits for its disk, then froze the window for as long as
// the stall. This one answers from the name and the kind of the file alone, which the
// dialog's own thread has already asked the system for.
class IconsByName : public QAbstractFileIconProvider {
  public:
    using QAbstractFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return icon(Drive);
        }
        if (info.isDir()) {
            return icon(Folder);
        }
        if (info.isFile()) {
            if (const QMimeType type = ByName(info); type.isValid()) {
                const QIcon themed =
                    QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
                if (!themed.isNull()) {
                    return themed;
                }
            }
        }
        return icon(File);
    }

    QString type(const QFileInfo& info) const override {
        // Qt's answer reads nothing but for a plain file, and neither does this.
        if (!info.isFile()) {
            return QAbstractFileIconProvider::type(info);
        }
        const QMimeType type = ByName(info);
        if (!type.isValid()) {
            return QStringLiteral("File");
        }
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

  private:
    // What the file's name says it is, without opening it; invalid when it says nothing.
    QMimeType ByName(const QFileInfo& info) const {
        const QList<QMimeType> types = mimeTypes_.mimeTypesForFileName(info.fileName());
        return types.isEmpty() ? QMimeType() : types.front();
    }

    QMimeDatabase mimeTypes_;
};

}  // namespace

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
    // Before anything that makes the dialog look at a file (the folder, the file's name).
    IconsByName icons;
    QFileDialog dialog;
    dialog.setIconProvider(&icons);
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
