#pragma once

#include "components/FMdiChild.h"

#include <exception>
#include <memory>

class QLabel;
class QSpinBox;
class QStatusBar;
class TVXButton;
class TVXImageList;
class TdmFastReport;
class TPreparoRelatorio;
namespace Ui {
class TfrmPreviewFastReport;
}
namespace rpt {
class ReportPreview;
}

// The suite's own preview: the prepared report, zoom and page buttons, text
// search, and printing in jobs of a chosen number of records (labels).
class TfrmPreviewFastReport : public TfMdiChild {
    Q_OBJECT
public:
    static constexpr double PassoZoom = 0.25;

    TfrmPreviewFastReport(QWidget *owner, TdmFastReport *runner);
    ~TfrmPreviewFastReport() override;

    TVXButton *VXButton1;
    QLabel *Label1;
    QSpinBox *ceNumPag;
    TVXButton *VXButton2, *VXButton3, *VXButton4, *VXButton5, *VXButton6, *VXButton7, *VXButton8, *VXButton9;
    QStatusBar *sbPreview;
    rpt::ReportPreview *frxPreview;
    // Pictures of the navigation buttons.
    TVXImageList *VXImageList1;

    void VXButton1Click();
    void ceNumPagExit();
    // What stopped the preparation of the report, if anything did.
    std::exception_ptr ErroPreparo() const;
    TPreparoRelatorio *Preparo() const { return m_preparo; }

protected:
    void FormShow() override;

private:
    void CriarImagens();

    std::unique_ptr<Ui::TfrmPreviewFastReport> ui;
    TdmFastReport *m_runner;
    TPreparoRelatorio *m_preparo = nullptr;
};
