/*
 * Turns exceptions into a critical message box titled with the application's display name;
 * guarded() catches any std::exception around work, and a cancelled job shows nothing at all.
 */
#include "platform/ui/ErrorDisplay.h"

#include "platform/core/Exception.h"
#include "platform/core/Job.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace ErrorDisplay {

QString textOf(const std::exception &e)
{
    QString text;
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        text = ex->message();
    else
        text = QString::fromLocal8Bit(e.what());
    // Example: "Falha" becomes "Falha."; "Erro!" and "Fim." stay as they are, since '!' and '.' do
    // not sort after '.'; an empty text stays empty.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

void show(const std::exception &e)
{
    // a cancelled job was the user's own doing
    if (dynamic_cast<const EJobCanceled *>(&e))
        return;
    MessageBox::show(QGuiApplication::applicationDisplayName(), textOf(e), QMessageBox::Critical, QMessageBox::Ok);
}

bool guarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        show(e);
    }
    return false;
}

} // namespace ErrorDisplay
