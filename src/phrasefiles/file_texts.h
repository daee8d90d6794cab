#pragma once
// Language texts of phrase files and file attributes.

#include <QString>

namespace bvx {

// Sets the mobile writer and reader mode (encoding 5) for a scope and puts the
// previous mode back at its end, also after an error.
class TMobileModeScope {
public:
    explicit TMobileModeScope(bool on);
    ~TMobileModeScope();
    TMobileModeScope(const TMobileModeScope &) = delete;
    TMobileModeScope &operator=(const TMobileModeScope &) = delete;

private:
    bool fWas;
};

// Language text `id` with its first "%s" (or "%1") replaced by `arg`; when the
// language has no text, `fallback` the same way, and without one the argument
// alone (a text number never reaches the user).
QString FormatText(int id, const QString &arg, const char *fallback = nullptr);

// The description of a special file of kind 0 (clipboard history), 1 (last
// used items) or 2 (last sentences): its language text, else its English name.
QString SpecialFileDescription(int kind);

// The read-only attribute of a file is missing: the user may write it and it
// has a write bit (no write bit at all also holds against a privileged user).
bool HasWritePermission(const QString &path);


} // namespace bvx
