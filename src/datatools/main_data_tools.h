#pragma once
// The window's data tools: whole phrase files and documents in and out
// (imports, exports, conversions, generated documents). The main window owns
// one and wires its commands; what a tool needs of the window (the open
// files, the views, messages) comes in through the hooks below, so this
// folder never sees the window.
#include <functional>

class QWidget;

namespace bvx
{

class TMainDataTools
{
public:
    struct THooks {
        // The window the tools' dialogs are shown over.
        std::function<QWidget *()> Parent;
    };

    explicit TMainDataTools(THooks Hooks = {});
    ~TMainDataTools();
    TMainDataTools(const TMainDataTools &) = delete;
    TMainDataTools &operator=(const TMainDataTools &) = delete;

    THooks &Hooks() { return fHooks; }

private:
    THooks fHooks;
};

} // namespace bvx
