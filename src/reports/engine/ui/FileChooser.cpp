#include "reports/engine/ui/FileChooser.h"

#include <QFileDialog>
#include <optional>

namespace rpt {

namespace {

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
    if (nextAnswer()) {
        const QString answer = *nextAnswer();
        nextAnswer().reset();
        return answer;
    }
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

} // namespace rpt
