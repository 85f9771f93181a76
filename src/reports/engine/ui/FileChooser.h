#pragma once

#include <QString>

class QWidget;

namespace rpt {

// Asks where to save a file or which to open; tests give the answer beforehand instead.
class FileChooser {
public:
    // The next question is answered with this name (empty = cancelled)
    // without showing a dialog.
    static void setNextFileName(const QString &fileName);
    static QString saveFileName(QWidget *parent, const QString &caption, const QString &filter);
    static QString openFileName(QWidget *parent, const QString &caption, const QString &filter);

private:
    static QString ask(QWidget *parent, const QString &caption, const QString &filter, bool save);
};

} // namespace rpt
