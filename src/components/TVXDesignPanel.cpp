/*
 * Gives each panel a random identity when it is made and draws no frame.
 */
#include "components/TVXDesignPanel.h"

#include <QRandomGenerator>

TVXDesignPanel::TVXDesignPanel(QWidget *parent)
    : QFrame(parent), m_identidade(QRandomGenerator::global()->bounded(100000, 1000000))
{
    setFrameShape(QFrame::NoFrame);
}
