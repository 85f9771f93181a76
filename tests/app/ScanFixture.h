#pragma once

#include "ScanStation.h"
#include "TestFolder.h"
#include "platform/sound/ToneGenerator.h"

#include <QLineEdit>
#include <QStringList>
#include <QVector>
#include <memory>

class TfrmPrinc;
class TfrmExpedora;
class QLabel;

// A program folder with settings and a fixture database, and a station on
// it: the real main window shown offscreen with its scan window, and
// recorders for tones and message boxes.
class ScanFixture {
public:
    // Tone sequences the scan window plays.
    static const QVector<Tone> Sucesso;
    static const QVector<Tone> ErroTons;

    explicit ScanFixture(const QByteArray &settings = defaultSettings(), const QStringList &extraData = {});
    ~ScanFixture();

    static QByteArray defaultSettings();
    static QStringList fixtureData();
    // The standard report layouts of the demo database, statement by statement.
    static QStringList standardLayouts();

    void start();
    void scan(const QString &code);
    // Puts text straight into the field (control characters included), then Enter.
    void scanRaw(const QString &text);

    QString text(const char *name) const;
    QLineEdit *edit(const char *name) const;
    QLabel *message() const;
    QString dbPath() const { return m_db; }
    // Releases the database so another process or connection can check it.
    QStringList shipments() const;

    TestFolder folder;
    std::unique_ptr<ScanStation> station;
    QVector<Tone> &tones;
    TfrmPrinc *principal = nullptr;
    TfrmExpedora *janela() const;

private:
    QString m_db;
};

// Compares two sequences of tones in tests.
char *toString(const Tone &t);
