/*
 * Routes every box through show(), which either runs a real QMessageBox over the active window or,
 * while recording, appends a Shown entry and returns a queued or default answer; the shared State
 * is one function-local static.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>

namespace {
struct State {
    bool recording = false;
    QQueue<QMessageBox::StandardButton> answers;
    QVector<MessageBox::Shown> shown;
};
State &state()
{
    static State s;
    return s;
}

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    // Returns the lowest set button bit: Yes|No gives Yes, whose bit is below No's; an empty set
    // gives Ok.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    return QMessageBox::Ok;
}
} // namespace

namespace MessageBox {

QMessageBox::StandardButton show(const QString &title, const QString &text, QMessageBox::Icon icon,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    State &s = state();
    if (s.recording) {
        QMessageBox::StandardButton answer = defaultButton != QMessageBox::NoButton ? defaultButton : firstButton(buttons);
        // A queued answer wins even over an explicit default button, and is consumed by this box.
        if (!s.answers.isEmpty())
            answer = s.answers.dequeue();
        s.shown.append(Shown{title, text, icon, buttons, answer});
        return answer;
    }
    // The suite's texts break lines with a lone carriage return.
    QString shownText = text;
    // "\r\n" is replaced first; replacing lone "\r" first would turn each "\r\n" into two line
    // breaks.
    shownText.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, title, shownText, buttons, QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void startRecording() { state().recording = true; }
void stopRecording()
{
    state().recording = false;
    // Stopping drops unused queued answers but keeps recorded() entries until clearRecorded().
    state().answers.clear();
}
bool isRecording() { return state().recording; }
void setNextAnswer(QMessageBox::StandardButton answer) { state().answers.enqueue(answer); }
const QVector<Shown> &recorded() { return state().shown; }
void clearRecorded() { state().shown.clear(); }

} // namespace MessageBox
