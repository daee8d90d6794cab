#pragma once
// The detail panel of a special file (clipboard history, last used items,
// learned sentences, auto-correct): its description, the switch-on button
// while it is off, and an "Options" box with the options of its kind. The
// item options (clear on exit, maximum) belong to the file and are saved
// with it; the collection and learning options are program settings,
// written through WriteOption at each click.

#include "editors/node_panel.h"

#include <QVariant>

class QCheckBox;

namespace bvx
{

class TStdSpinEdit;

class TExtendedFrame : public TNodePanel
{
    Q_OBJECT
public:
    explicit TExtendedFrame(QWidget *AOwner = nullptr);

    void UpdateControls() override;
    void LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool ResetMultipleEdit, bool CompareMode,
                  bool DisableEdit) override;
    bool SaveData() override;
    void Translate() override;

    // The program settings behind the options (section, name).
    std::function<QVariant(const QString &, const QString &)> ReadOption;
    std::function<void(const QString &, const QString &, const QVariant &)> WriteOption;
    // Clear on exit was clicked (the node).
    std::function<void(TCustomQozData *)> OnClearChanged;

    QGroupBox *OptGroup = nullptr;
    QCheckBox *ClearCheck = nullptr, *DoFormatedCheck = nullptr, *TrimCheck = nullptr, *DupsCheck = nullptr,
              *AutoColCheck = nullptr;
    QLabel *MaxLbl = nullptr, *AutocolLbl1 = nullptr, *AutocolLbl2 = nullptr, *LSLengthLbl1 = nullptr,
           *LSLengthLbl2 = nullptr;
    TStdSpinEdit *MaxEdit = nullptr, *AutoColEdit = nullptr, *LSLengthEdit = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int Kind() const;
    bool fMaxEdited = false;
    void Write(const char *Section, const char *Name, const QVariant &Value);
    QVariant Read(const char *Section, const char *Name) const;
};

} // namespace bvx
