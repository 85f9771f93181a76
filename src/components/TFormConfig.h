#pragma once

#include <QColor>
#include <QFlags>
#include <QString>

// Window settings a panel form gives the window it shows its panel in.
enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4, biHelp = 0x8 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorderIcons)

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

class TFormConfig {
public:
    QString Caption = QStringLiteral("VXPanelForm");
    bool AlphaBlend = false;
    int AlphaBlendValue = 255; // 0..255, used when AlphaBlend is on
    TBorderIcons BorderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    // Kept for stored layouts; a Qt window has no colour-keyed transparency.
    bool TransparentColor = false;
    QColor TransparentColorValue;            // the button-face colour when not set
    bool Ctl3D = true;                       // kept for stored layouts; no look of its own here
    TFormStyle FormStyle = fsNormal;         // a modal dialog is never an MDI window: only fsStayOnTop acts
    TPosition Position = poDefaultPosOnly;
    TFormBorderStyle BorderStyle = bsSizeable;
};
