/*
 * Builds a Qt dialog from one dialog page of a layout. The constructor titles and sizes the dialog
 * from the page, then has create() make one child widget per control, in the page's order. Each
 * widget is named after its control, so the host can look it up later. showModal runs the dialog
 * and reports whether it was accepted.
 */
#include "reports/engine/ui/ReportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace rpt {

ReportDialog::ReportDialog(const DialogPage &page, QWidget *parent) : QDialog(parent)
{
    setObjectName(page.name);
    setWindowTitle(page.caption);
    resize(page.width, page.height);
    for (const DialogControl &control : page.controls) {
        QWidget *widget = create(control);
        widget->setObjectName(control.name);
        // A control without both a positive width and a positive height keeps the widget's own
        // size and is only placed. For example, geometry (10, 20, 0, 0) just moves the widget to
        // (10, 20).
        if (control.geometry.width() > 0 && control.geometry.height() > 0)
            widget->setGeometry(control.geometry);
        else
            widget->move(control.geometry.topLeft());
    }
}

QWidget *ReportDialog::create(const DialogControl &c)
{
    if (c.type == QLatin1String("listbox")) {
        auto *list = new QListWidget(this);
        list->addItems(c.items);
        return list;
    }
    if (c.type == QLatin1String("combobox")) {
        auto *combo = new QComboBox(this);
        combo->addItems(c.items);
        return combo;
    }
    if (c.type == QLatin1String("checkbox")) {
        auto *check = new QCheckBox(c.caption, this);
        check->setChecked(c.checked);
        return check;
    }
    if (c.type == QLatin1String("label"))
        return new QLabel(c.caption, this);
    if (c.type == QLatin1String("edit"))
        return new QLineEdit(c.caption, this);
    // Every type not matched above, including unknown ones, ends up as a button: a tool button for
    // "speedbutton" and a push button for anything else.
    QAbstractButton *button = nullptr;
    if (c.type == QLatin1String("speedbutton")) {
        auto *tool = new QToolButton(this);
        tool->setText(c.caption);
        button = tool;
    } else {
        button = new QPushButton(c.caption, this);
    }
    // Only "ok" and "cancel" close the dialog. Any other button does nothing until the host
    // connects its own handler, after finding the button by its control name.
    if (c.modalResult == QLatin1String("ok"))
        connect(button, &QAbstractButton::clicked, this, &QDialog::accept);
    else if (c.modalResult == QLatin1String("cancel"))
        connect(button, &QAbstractButton::clicked, this, &QDialog::reject);
    return button;
}

bool ReportDialog::showModal()
{
    return exec() == QDialog::Accepted;
}

} // namespace rpt
