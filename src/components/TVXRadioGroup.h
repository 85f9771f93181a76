#pragma once

#include <QGroupBox>

// A radio group whose frame and caption can be hidden (Borders false); the
// radio buttons stay.
class TVXRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(bool Borders READ Borders WRITE setBorders)
public:
    explicit TVXRadioGroup(QWidget *parent = nullptr);

    bool Borders() const { return m_borders; }
    void setBorders(bool borders);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_borders = true;
};
