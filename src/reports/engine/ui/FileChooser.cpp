/*
 * Wraps QFileDialog for save and open questions; a name stored by setNextFileName() answers the
 * next question once instead of a dialog, and is then cleared.
 */
#include "reports/engine/ui/FileChooser.h"

#include <QFileDialog>
#include <optional>

namespace rpt {

namespace {

// A function-local static, so the pending answer is shared by every caller and starts empty.
std::optional<QString> &nextAnswer()
{
    static std::optional<QString> answer;
    return answer;
}

} // namespace

void FileChooser::setNextFileName(const QString &fileName)
{
    nextAnswer() = fileName;
}

QString FileChooser::saveFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return ask(parent, caption, filter, true);
}

QString FileChooser::openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return ask(parent, caption, filter, false);
}

QString FileChooser::ask(QWidget *parent, const QString &caption, const QString &filter, bool save)
{
    if (nextAnswer()) {
        const QString answer = *nextAnswer();
        // Reset before returning, so only one question is answered in advance.
        nextAnswer().reset();
        return answer;
    }
    QWidget *window = parent ? parent->window() : nullptr;
    QFileDialog dialog(window, caption, QString(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    // over the window that asks, wherever the system would put a new window
    if (window) {
        // Sized first so that width() and height() are the dialog's real size when centring it.
        dialog.resize(dialog.sizeHint());
        dialog.move(window->frameGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    // Cancelling, or accepting with nothing selected, yields an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace rpt
