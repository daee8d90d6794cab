// The dialogs are tested with the program's own language data, so captions
// and messages are the texts a user reads.
#include "ui/language.h"

#include <gtest/gtest.h>

namespace
{
class TLanguageEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        bvx::AppLanguage().SetSource(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"));
        bvx::AppLanguage().SetCurrentLanguage(0);
    }
};
const auto *const kLanguage = ::testing::AddGlobalTestEnvironment(new TLanguageEnvironment);
} // namespace
