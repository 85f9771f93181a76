#pragma once

#include "reports/engine/Layout.h"

#include <QDialog>

namespace rpt {

// A dialog page of a layout built as Qt widgets. Each control is a child
// whose object name is the control's name, so the host finds it with
// control<T>(name) and connects its own handlers to its signals.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportDialog(const DialogPage &page, QWidget *parent = nullptr);

    template <typename T = QWidget>
    T *control(const QString &name) const
    {
        return findChild<T *>(name, Qt::FindDirectChildrenOnly);
    }

    // Shows the dialog modally; true when it was closed with OK.
    bool showModal();

private:
    QWidget *create(const DialogControl &control);
};

} // namespace rpt
