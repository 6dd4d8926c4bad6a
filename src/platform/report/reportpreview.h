#pragma once

#include <memory>
#include <QImage>
#include <QWidget>

#include "platform/report/document.h"

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace zn::report {

class PreviewPageView;

// Shows a laid-out document one page at a time: zoom 10% to 500% (100% is the paper's real size
// on screen), fit to the width or the whole page, first/prior/next/last and a page number.
// Only the current page is drawn, once per zoom, and for a large zoom only the part in view.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { Fixed, FitWidth, WholePage };
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 500;

    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The preview shares the document; nothing is drawn until a page is shown.
    void setDocument(std::shared_ptr<const Document> document);
    void setDocument(Document document);
    const Document* document() const { return m_document.get(); }

    int pageCount() const;
    int currentPage() const { return m_page; }  // 0-based; 0 when there is none
    int zoom() const { return m_zoom; }         // percent
    ZoomMode zoomMode() const { return m_mode; }
    // The page's size on screen at the current zoom, in device-independent pixels.
    QSize pageSizeOnScreen() const;

public slots:
    void setPage(int index);  // clamped to the pages there are
    void firstPage() { setPage(0); }
    void priorPage() { setPage(m_page - 1); }
    void nextPage() { setPage(m_page + 1); }
    void lastPage() { setPage(pageCount() - 1); }
    void setZoom(int percent);  // clamped to 10..500; leaves the fit modes
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();

signals:
    void pageChanged(int index);
    void zoomChanged(int percent);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Page* page() const;
    void applyZoom(int percent);
    void refit();
    void updateControls();

    std::shared_ptr<const Document> m_document;
    int m_page = 0;
    int m_zoom = 100;
    ZoomMode m_mode = ZoomMode::Fixed;

    QToolButton* m_first;
    QToolButton* m_prior;
    QToolButton* m_next;
    QToolButton* m_last;
    QSpinBox* m_pageBox;
    QLabel* m_pageTotal;
    QSpinBox* m_zoomBox;
    QScrollArea* m_scroll;
    PreviewPageView* m_view;
};

}  // namespace zn::report
