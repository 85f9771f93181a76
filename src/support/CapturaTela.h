#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Pictures of the calling window sent with a ticket ("ImgForm.jpg" in the
// folder IMG_TELA beside the executable).
namespace CapturaTela {

inline constexpr int LarguraMaxima = 900;
inline constexpr int QualidadeJpeg = 80;

// Full path of the picture; the folder is created when missing (empty when
// it cannot be).
QString ArquivoImagem();
// What the desktop shows of the window (frame included): the part off the
// screens is left out; a window not shown gives a null image.
QImage CapturarJanela(QWidget *janela);
// Wider than LarguraMaxima: scaled to that width, the height rounded to
// the nearest whole number, ties to even.
QImage Reduzir(const QImage &imagem);
// A picture as large as the screen's available area with the window drawn
// at its place, the rest left black.
QImage CapturarNaTela(QWidget *janela);
// Saves as JPEG of quality 80 over an older file; false when it cannot.
bool Salvar(const QImage &imagem, const QString &arquivo);

} // namespace CapturaTela
