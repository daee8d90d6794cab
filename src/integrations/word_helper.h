#pragma once
// Editing a phrase's embedded word-processor document in the user's word
// processor. The document goes into a private file that the desktop's program
// for it opens; a small window beside it asks for Done (store what was saved
// there back into the phrase) or Cancel (leave the phrase as it was). The
// program keeps running while the window waits.

#include <QString>

#include <functional>

class QWidget;

namespace bvx
{

class TQozPhrase;

// The step of an edit in progress ("create", "copy", "activate", "store"),
// empty when no edit runs or the last one ended normally. Error reports name
// it ("Failed word editing at \"copy\"").
QString &WordEditStep();

class TWordHelper
{
public:
    explicit TWordHelper(TQozPhrase *AData);
    TWordHelper(const TWordHelper &) = delete;
    TWordHelper &operator=(const TWordHelper &) = delete;

    // Opens the phrase's document and waits for Done or Cancel. False with
    // Error when the document could not be opened or stored back; the phrase
    // then stays as it was.
    bool Edit(QWidget *Parent, QString &Error);
    // The phrase was updated by the last edit.
    bool Changed() const { return fChanged; }
    bool EditFinished = false;
    // Done was chosen (Cancel and closing the window leave it false).
    bool EditResult = false;

    // Opens FileName in the desktop's program for it; tests put a stand-in
    // for the user's word processor here.
    static std::function<bool(const QString &FileName)> &Opener();
    // The window of the edit in progress, else nil.
    static QWidget *ActiveWindow();

private:
    bool StoreBack(const QString &FileName, QString &Error);

    TQozPhrase *fData;
    bool fChanged = false;
};

} // namespace bvx
