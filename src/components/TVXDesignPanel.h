#pragma once

#include <QFrame>

// A panel laid out inside a window's layout that a panel form (TVXPanelForm)
// shows as a dialog of its own. Its window settings may be stored in the
// layout as dynamic properties of the panel: Caption, BorderStyle
// ("bsSingle"...), BorderIcons ("biSystemMenu,biMinimize"...), Position
// ("poScreenCenter"...), FormStyle, AlphaBlend, AlphaBlendValue,
// FormWidth, FormHeight.
class TVXDesignPanel : public QFrame {
    Q_OBJECT
public:
    explicit TVXDesignPanel(QWidget *parent = nullptr);

    // A number of its own, 100000..999999, chosen at creation.
    int Identidade() const { return m_identidade; }

private:
    int m_identidade;
};
