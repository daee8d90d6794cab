#pragma once
// What a node puts into the hint window of its menu entry.

#include <QByteArray>
#include <QString>

namespace bvx {

class TCustomQozData;
class TExCustomMenuItem;

// Kind of hint window: plain text, formatted preview or file preview.
enum THintFormat { hfNone = 0, hfPlain = 1, hfCustomPlain = 2, hfRV = 3, hfCtrl = 4, hfFile = 5 };

// The values a hint request fills in; Item is the entry asked about (may be nil).
struct TMenuHint {
    QString Title;
    QString BottomText;
    QByteArray Text; // plain text (UTF-8), formatted document, or a file path (UTF-8)
    THintFormat Format = hfNone;
    void *HintCtrl = nullptr; // a control for hfCtrl
};

} // namespace bvx
