#pragma once

#include <QMessageBox>
#include <QQueue>
#include <QString>
#include <QVector>

// Every message box of the program goes through here, so that tests can see
// what was shown and answer it without a person at the screen.
namespace MessageBox {

struct Shown {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
};

QMessageBox::StandardButton show(const QString &title, const QString &text, QMessageBox::Icon icon,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Test seam: while recording, boxes are not shown; each is recorded and
// answered with the next queued answer, or with its default button (else
// its first button) when the queue is empty.
void startRecording();
void stopRecording();
bool isRecording();
void setNextAnswer(QMessageBox::StandardButton answer);
const QVector<Shown> &recorded();
void clearRecorded();

} // namespace MessageBox
