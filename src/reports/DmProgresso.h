#pragma once

#include <QObject>

class TVXImageList;

// The animation frames of the progress display: a ring that fills with the
// percentage done, drawn by the program (frame n shows n per cent; the
// last frames repeat the full ring).
class TdmProgresso : public QObject {
    Q_OBJECT
public:
    static constexpr int QuantidadeQuadros = 106;
    static constexpr int LadoQuadro = 160;

    explicit TdmProgresso(QObject *owner = nullptr);

    TVXImageList *listaProg = nullptr;
};
