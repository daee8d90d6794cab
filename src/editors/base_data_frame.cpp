#include "editors/base_data_frame.h"

namespace bvx
{

TBaseDataFrame::TBaseDataFrame(QWidget *AOwner) : TFrame(AOwner) {}

void TBaseDataFrame::SetDetailsVisible(bool Value)
{
    fDetailsVisible = Value;
    UpdateModCaption();
    UpdateControls();
}

void TBaseDataFrame::RefreshUI(TQozUpdateType LoadType)
{
    LoadData(curData, LoadType, true, false, false);
}

} // namespace bvx
