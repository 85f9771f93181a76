#include "components/TVXRadioGroup.h"

TVXRadioGroup::TVXRadioGroup(QWidget *parent) : QGroupBox(parent) {}

void TVXRadioGroup::setBorders(bool borders)
{
    m_borders = borders;
    update();
}

void TVXRadioGroup::paintEvent(QPaintEvent *event)
{
    if (m_borders)
        QGroupBox::paintEvent(event);
    // without borders nothing of the group itself is painted
}
