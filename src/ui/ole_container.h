#pragma once
// The embedded-object view of the phrase editor and the document preview:
// it paints an owner-supplied picture of the object (frames, icon or
// content, kept aspect, centring, stretching or clipping, focus rectangle),
// or its text centred when no object is loaded.

#include <QImage>
#include <QWidget>

namespace bvx
{

class TFixOleContainer : public QWidget
{
    Q_OBJECT
public:
    enum TSizeMode { smClip, smCenter, smScale, smStretch, smAutoSize };

    explicit TFixOleContainer(QWidget *Parent = nullptr);
    // The object's picture and its extent in pixels; a null image: no object.
    void SetObject(const QImage &Content, const QSize &Extent, const QImage &Icon = {});
    bool HasObject() const { return !fContent.isNull() || !fIcon.isNull(); }
    bool Iconic = false;
    TSizeMode SizeMode = smScale;
    bool SingleBorder = true;
    QString Text;
    // Where the object is drawn in the client area.
    QRect ObjectRect() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QImage fContent, fIcon;
    QSize fExtent;
};

} // namespace bvx
