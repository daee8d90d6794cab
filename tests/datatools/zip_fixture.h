#pragma once
// Zip files the tests write: members given as name and bytes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <utility>
#include <vector>

#include <zip.h>

namespace bvx::test
{

// Comment: the archive comment (none when empty).
inline bool WriteZip(const QString &FileName, const std::vector<std::pair<const char *, QByteArray>> &Members,
                     const QByteArray &Comment = {})
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &[name, bytes] : Members) {
        // The source copies nothing: the bytes live until zip_close.
        zip_source_t *src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!src || zip_file_add(z, name, src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    if (!Comment.isEmpty() && zip_set_archive_comment(z, Comment.constData(), zip_uint16_t(Comment.size())) < 0) {
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

// An AutoCorrect list with the given blocks (each a ready XML element).
inline QByteArray AutoCorrectXml(const QByteArray &Blocks)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<block-list:block-list xmlns:block-list=\"http://openoffice.org/2001/block-list\">" +
           Blocks + "</block-list:block-list>";
}

inline QByteArray Block(const char *Short, const char *Long, bool TextOnly = true)
{
    return QByteArray("<block-list:block block-list:abbreviated-name=\"") + Short + "\" block-list:name=\"" + Long +
           "\"" + (TextOnly ? "" : " block-list:is-text-only=\"false\"") + "/>";
}

// A template's glossary part with the given entries (name, text).
inline QByteArray GlossaryXml(const std::vector<std::pair<QByteArray, QByteArray>> &Entries)
{
    QByteArray parts;
    for (const auto &[name, text] : Entries)
        parts += "<w:docPart><w:docPartPr><w:name w:val=\"" + name +
                 "\"/></w:docPartPr><w:docPartBody><w:p><w:r><w:t>" + text +
                 "</w:t></w:r></w:p></w:docPartBody></w:docPart>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<w:glossaryDocument xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:docParts>" +
           parts + "</w:docParts></w:glossaryDocument>";
}

} // namespace bvx::test
