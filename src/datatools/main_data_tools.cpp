#include "datatools/main_data_tools.h"

#include <utility>

namespace bvx
{

TMainDataTools::TMainDataTools(THooks Hooks) : fHooks(std::move(Hooks)) {}

TMainDataTools::~TMainDataTools() = default;

} // namespace bvx
