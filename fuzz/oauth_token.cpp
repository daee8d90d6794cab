// The token server's answer to a sign-in or a refresh.
#include "fuzz_target.h"

#include "integrations/oauth_client.h"

#include <QDateTime>

#include <cstdlib>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const TTokenAnswer a = ReadTokenAnswer(fuzz::Bytes(Data, Size));
    // Whatever the lifetime said, the expiry is a date.
    if (a.ExpiresIn < 0 || a.ExpiresIn > kMaxTokenLifetime ||
        !QDateTime::fromSecsSinceEpoch(0).addSecs(a.ExpiresIn).isValid())
        std::abort();
    return 0;
}
