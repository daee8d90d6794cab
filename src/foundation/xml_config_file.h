#pragma once
// The program's XML settings store: one DOM document with INI-like access by
// section and value name below the root element, and access by element path.
//
// Document shape: a declaration, the document element "xml", its first child
// the root of the sections ("qozconfig" for the settings file, "desktop" for
// a phrase file's desktop document), sections below it and values below them.
// Paths are relative to the document element: element names separated by "/"
// (the first match at each step), "*" for any element, an optional 1-based
// "[n]" after a step, a leading "/" for an absolute path whose first step
// names the document element; an empty path is the document element. Other
// path syntax finds nothing.

#include "foundation/date_utils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QIODevice>
#include <QString>

#include <functional>

namespace bvx
{

// Called per value element of a section with the caller's Data; true stops.
using TXMLIterationProc = std::function<bool(const QDomElement &Node, const QString &Data)>;

class TXMLConfigFile
{
public:
    // Loads AFileName when it exists; a missing file, or one that does not
    // parse (FailedToLoad), gives a document made of Header. Nothing is
    // written before UpdateFile.
    TXMLConfigFile(const QString &AFileName, const QString &Encoding, const QString &Header);
    // Parses AXMLData; on failure FailedToLoad and an empty document.
    explicit TXMLConfigFile(const QString &AXMLData);
    ~TXMLConfigFile();

    TXMLConfigFile(const TXMLConfigFile &) = delete;
    TXMLConfigFile &operator=(const TXMLConfigFile &) = delete;

    // Saves the re-formatted document to FileName atomically (a new file is
    // readable by its owner only); with DeleteIfEmpty a document element
    // without children deletes the file instead. Throws EQozFileError.
    void UpdateFile(bool DeleteIfEmpty);

    QString ReadString(const QString &Section, const QString &Name, const QString &Default) const;
    void WriteString(const QString &Section, const QString &Name, const QString &Value);
    void AddString(const QString &Section, const QString &Name, const QString &Value);
    int ReadInteger(const QString &Section, const QString &Name, int Default) const;
    void WriteInteger(const QString &Section, const QString &Name, int Value);
    bool ReadBool(const QString &Section, const QString &Name, bool Default) const;
    void WriteBool(const QString &Section, const QString &Name, bool Value);
    // Appends the stored bytes to Value; returns the bytes from Value's
    // position to its end (a QBuffer keeps its position).
    int ReadBinaryStream(const QString &Section, const QString &Name, QIODevice &Value) const;
    // Stores the bytes from Value's position to its end as upper-case hex.
    void WriteBinaryStream(const QString &Section, const QString &Name, QIODevice &Value);
    TDateTime ReadDateTime(const QString &Section, const QString &Name, TDateTime Default) const;
    void WriteDateTime(const QString &Section, const QString &Name, TDateTime Value);
    double ReadFloat(const QString &Section, const QString &Name, double Default) const;
    void WriteFloat(const QString &Section, const QString &Name, double Value);
    // The value element serialised with its own tags.
    QString ReadXML(const QString &Section, const QString &Name, const QString &Default) const;
    // Replaces the value's children with the document element of Value;
    // throws EQozXMLError, changing nothing, when Value does not parse.
    void WriteXML(const QString &Section, const QString &Name, const QString &Value);
    bool ValueExists(const QString &Section, const QString &Name) const;
    bool SectionExists(const QString &Section) const;
    void DeleteValue(const QString &Section, const QString &Name);
    void DeleteSection(const QString &Section);
    void IterateSection(const QString &Section, const QString &Data,
                        const TXMLIterationProc &CallBack) const;

    bool PathExists(const QString &APath) const;
    // Sets the text of child Name of the element at APath (created when
    // missing); an empty Value leaves an existing text as it is.
    void WriteValue(const QString &APath, const QString &Name, const QString &Value);
    QString SelectXPath(const QString &APath) const;
    QDomElement FindNode(const QString &APath) const;
    // Removes the first child ANode of the element at AParent (empty: the
    // document element).
    void DeleteNode(const QString &AParent, const QString &ANode);
    // The element at APath, creating missing steps (names only).
    QDomElement ForceNodes(const QString &APath);

    QDomElement RootNode() const;
    QString FileName() const { return fFileName; }
    bool FailedToLoad() const { return fFailedToLoad; }
    QString XMLText() const;

private:
    QDomElement FindNodeByPath(const QString &APath) const;
    QDomElement FindSection(const QString &Section) const;
    QDomElement FindValue(const QString &Section, const QString &Name) const;
    QDomElement ForceValue(const QString &Section, const QString &Name);
    QString Serialise(int Indent) const;

    QDomDocument fDoc;
    QString fFileName;
    bool fFailedToLoad = false;
    QString fEncoding;
};

// An element-safe name from free text: everything before the first ASCII
// letter dropped, then only ASCII letters and digits kept.
QString MakeXMLName(const QString &Name);

} // namespace bvx
