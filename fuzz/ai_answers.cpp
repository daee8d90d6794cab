// The answers of the AI service: a success body read for every kind of
// request (texts, chat, pictures, the model list), and an error body read
// for its message.
#include "fuzz_target.h"

#include "ai/openai_client.h"

#include <QStringList>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    static TOpenAI oai;
    for (const TOAIRequests kind : {TOAIRequests::orCompletions, TOAIRequests::orChat,
                                    TOAIRequests::orImgGen, TOAIRequests::orImgEdit,
                                    TOAIRequests::orEdits, TOAIRequests::orEngines}) {
        oai.SetRequestType(kind);
        oai.AfterExecute(200, bytes);
        QString text;
        oai.GetResult(text);
        QStringList ids;
        oai.GetNewModelsResult(ids);
    }
    oai.AfterExecute(400, bytes);
    (void)oai.ErrorMessage();
    (void)OAIErrorText(bytes);
    return 0;
}
