// Zoom of the phrase editor.
#include "editors/phrase_frame.h"

#include "foundation/logger.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextBlock>
#include <QWheelEvent>

namespace bvx
{

namespace
{
// A paint device that only reports a resolution: the document is laid out
// at it, so text and pictures show at (ppi + zoom) / ppi of their size while
// the stored document never changes.
class TZoomDevice : public QPaintDevice
{
public:
    explicit TZoomDevice(int Dpi) : fDpi(Dpi) {}
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric M) const override
    {
        switch (M) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return fDpi;
        case PdmWidth:
        case PdmHeight:
            return 10000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 10000 * 254 / (fDpi * 10);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int fDpi;
};

// Laying the document out again is no edit of the content.
class TKeepFlag
{
public:
    explicit TKeepFlag(bool &Flag) : fFlag(Flag), fWas(Flag) { fFlag = true; }
    ~TKeepFlag() { fFlag = fWas; }

private:
    bool &fFlag;
    bool fWas;
};
} // namespace

void TPhraseRichEdit::wheelEvent(QWheelEvent *E)
{
    if ((E->modifiers() & Qt::ControlModifier) && OnCtrlWheel && OnCtrlWheel(E->angleDelta().y())) {
        E->accept();
        return;
    }
    RichTextEdit::wheelEvent(E);
}

void TPhraseRichEdit::keyPressEvent(QKeyEvent *E)
{
    if (OnEditKey && OnEditKey(E)) {
        E->accept();
        return;
    }
    // The zoom keys: their press types nothing.
    if (OnZoomKey && (E->modifiers() & Qt::ControlModifier) && OnZoomKey(E)) {
        E->accept();
        return;
    }
    RichTextEdit::keyPressEvent(E);
    if (AfterKey)
        AfterKey(E);
}

int TPhraseFrame::GetDocumentPPI() const
{
    return logicalDpiY() + FZoom;
}

void TPhraseFrame::SetZoom(int Value)
{
    if (Value == FZoom)
        return;
    FZoom = qBound(kZoomMin, Value, kZoomMax);
    Log.Add(QStringLiteral("Editor zoom: %1").arg(FZoom), true, 0);
    ApplyZoom();
    if (OnZoomChanged)
        OnZoomChanged(FZoom);
}

void TPhraseFrame::ApplyZoom()
{
    static std::vector<std::unique_ptr<TZoomDevice>> devices; // one per resolution, kept for the layouts
    QAbstractTextDocumentLayout *layout = fDoc.Document()->documentLayout();
    if (FZoom == 0) {
        layout->setPaintDevice(nullptr);
    } else {
        const int dpi = GetDocumentPPI();
        TZoomDevice *device = nullptr;
        for (const auto &d : devices)
            if (d->logicalDpiY() == dpi)
                device = d.get();
        if (!device) {
            devices.push_back(std::make_unique<TZoomDevice>(dpi));
            device = devices.back().get();
        }
        layout->setPaintDevice(device);
    }
    TKeepFlag skip(SkipTextChange);
    const bool modified = fDoc.Document()->isModified();
    fDoc.Document()->markContentsDirty(0, fDoc.Document()->characterCount());
    fDoc.Document()->setModified(modified);
    RichMemo->viewport()->update();
}

void TPhraseFrame::ZoomBigger()
{
    if (FZoom <= kZoomMax)
        SetZoom(FZoom + kZoomStep);
}

void TPhraseFrame::ZoomSmaller()
{
    if (FZoom >= kZoomMin + 1)
        SetZoom(FZoom - kZoomStep);
}

bool TPhraseFrame::ZoomKey(QKeyEvent *E)
{
    if (EditDisabled || (E->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)) !=
                            Qt::ControlModifier) {
        // Ctrl alone, except for the plus that needs Shift on some layouts.
        if (!(E->modifiers() & Qt::ControlModifier) || !(E->key() == Qt::Key_Plus))
            return false;
    }
    switch (E->key()) {
    case Qt::Key_0: ZoomDefault(); return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomBigger(); return true;
    case Qt::Key_Minus: ZoomSmaller(); return true;
    default: return false;
    }
}

} // namespace bvx
