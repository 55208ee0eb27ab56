/*
 * Turns message box and file prompt requests, given as the platform's flags and structures, into
 * Qt dialogs and turns their outcome back into the platform's values. Both prompts take the same
 * path: build a dialog on the stack, show it application-modal, let the host run messages until a
 * local flag reports it finished, hide it, return the keyboard to the owner, then read the result
 * from the still living dialog. Nothing is kept between calls.
 */
#include "win32/qt/ModalPrompts.h"

#include "win32/qt/HostedWindow.h"
#include "win32/qt/QtWindowHost.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>
#include <vector>

namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int id;
};

// Order matters here: a button's position is what the MB_DEFBUTTON flags select. MB_OK and types
// not listed get a single OK button.
std::vector<ButtonChoice> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// "Text files\0*.txt;*.text\0All files\0*.*\0\0" as Qt's "Text files (*.txt *.text)".
QStringList FiltersOf(LPCSTR filter) {
    QStringList filters;
    // An empty string where a description should start ends the list; a null filter gives an empty
    // list.
    while (filter != nullptr && filter[0] != '\0') {
        QString description = QString::fromUtf8(filter);
        filter += std::strlen(filter) + 1;
        // A description with no patterns after it is dropped, and the pairs before it are kept.
        if (filter[0] == '\0') {
            break;
        }
        QString patterns = QString::fromUtf8(filter).replace(QLatin1Char(';'), QLatin1Char(' '));
        filter += std::strlen(filter) + 1;
        // The two-argument arg fills both places in one pass, so a "%2" inside the description
        // stays as text.
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters;
}

} // namespace

int RunMessageBox(QtWindowHost& host, QWidget* owner, const std::string& text, const std::string& caption,
                  UINT type) {
    QMessageBox box(IconOf(type), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, owner);
    std::vector<ButtonChoice> choices = ButtonsOf(type);
    // Runs parallel to choices: buttons[i] is the Qt button whose id is choices[i].id.
    std::vector<QAbstractButton*> buttons;
    for (const ButtonChoice& choice : choices) {
        buttons.push_back(box.addButton(choice.button));
    }
    // MB_YESNOCANCEL with MB_DEFBUTTON3 gives index 2, Cancel. With MB_OK the same flag points
    // past the only button, so the check below leaves the default to Qt.
    size_t defaultIndex = (type & MB_DEFMASK) == MB_DEFBUTTON3   ? 2
                          : (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1
                                                                 : 0;
    if (defaultIndex < buttons.size()) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex]));
    }
    box.setWindowModality(Qt::ApplicationModal);
    bool finished = false;
    // The signal comes however the box is closed, so the flag tells only that it ended, not with
    // which button.
    QObject::connect(&box, &QMessageBox::finished, &box, [&finished](int) { finished = true; });
    box.show();
    box.raise();
    box.activateWindow();
    host.RunModalPrompt(&box, finished);
    box.hide();
    ReturnKeyboardToOwner(owner);
    for (size_t index = 0; index < buttons.size(); ++index) {
        if (box.clickedButton() == buttons[index]) {
            return choices[index].id;
        }
    }
    return 0;
}

// The request is only read: the chosen name goes to path alone, which stays untouched when the
// result is FALSE.
BOOL RunFilePrompt(QtWindowHost& host, QWidget* owner, FilePromptKind kind, const OPENFILENAME& request,
                   std::string* path) {
    bool save = kind == FilePromptKind::Save;
    QString title = request.lpstrTitle != nullptr
                        ? QString::fromUtf8(request.lpstrTitle)
                        : (save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    QFileDialog dialog(owner, title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // OFN_FILEMUSTEXIST counts only when opening; a save prompt has to accept names of files that
    // do not exist yet.
    bool mustExist = !save && (request.Flags & OFN_FILEMUSTEXIST) != 0;
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the option is set when the flag is absent.
    if (save && (request.Flags & OFN_OVERWRITEPROMPT) == 0) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    QStringList filters = FiltersOf(request.lpstrFilter);
    if (!filters.isEmpty()) {
        // The platform shows a filter's description alone; Qt's patterns in parentheses stay hidden.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(filters);
        // nFilterIndex counts from 1: 2 selects filters[1]. Zero, or a number past the end, falls
        // back to the first filter.
        qsizetype index = request.nFilterIndex > 0 ? static_cast<qsizetype>(request.nFilterIndex) - 1 : 0;
        dialog.selectNameFilter(filters.value(index, filters.front()));
    }
    if (request.lpstrDefExt != nullptr && request.lpstrDefExt[0] != '\0') {
        dialog.setDefaultSuffix(QString::fromUtf8(request.lpstrDefExt));
    }
    // Where the caller says, else the working folder: never a folder Qt's dialogs remember of their own
    // within the process, which the caller knows nothing of.
    bool initialFolderGiven = request.lpstrInitialDir != nullptr && request.lpstrInitialDir[0] != '\0';
    dialog.setDirectory(initialFolderGiven ? QString::fromUtf8(request.lpstrInitialDir)
                                           : QDir::currentPath());
    // Comes after setDirectory, because a name without a folder is taken relative to the dialog's
    // directory.
    if (request.lpstrFile != nullptr && request.lpstrFile[0] != '\0') {
        dialog.selectFile(QString::fromUtf8(request.lpstrFile));
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    bool finished = false;
    QObject::connect(&dialog, &QFileDialog::finished, &dialog, [&finished](int) { finished = true; });
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    host.RunModalPrompt(&dialog, finished);
    dialog.hide();
    ReturnKeyboardToOwner(owner);
    // A dialog that ended without being accepted still has its initial result, Rejected, so it
    // counts as cancelled.
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return FALSE;
    }
    *path = dialog.selectedFiles().front().toStdString();
    return TRUE;
}
